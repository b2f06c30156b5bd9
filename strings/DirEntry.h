// DirEntry: one file or directory as the file system, a ZIP archive or a
// saved listing reports it. Times and dates are packed into four bytes each
// so that comparing them as integers orders them in time.
#pragma once

#include <cstdint>

#include "strings/DynString.h"

namespace platform {
struct FoundItem;
}

// A DOS time word and date word, as ZIP headers store them.
struct DosStamp {
    uint16_t time = 0;  // bits 0-4 seconds/2, 5-10 minutes, 11-15 hours
    uint16_t date = 0;  // bits 0-4 day, 5-8 month, 9-15 year - 1980
};

constexpr uint16_t kAttrDirectory = 0x10;  // the entry is a directory
constexpr uint16_t kAttrNoPartner = 0x40;  // no same-named entry in the other list
constexpr uint16_t kAttrUnreadable = 0x80;  // the entry (a directory, a file) cannot be read
constexpr uint16_t kAttrShowSeconds = 0x100;  // its partner differs from it only in the seconds
// Entries that are no file of data, listed as what they are and never opened.
constexpr uint16_t kAttrFifo = 0x200;
constexpr uint16_t kAttrSocket = 0x400;
constexpr uint16_t kAttrDevice = 0x800;
constexpr uint16_t kAttrSpecial = kAttrFifo | kAttrSocket | kAttrDevice;
// A symbolic link: one whose target cannot be reached (with kAttrUnreadable),
// or an archive's link member (shown as a link, never followed).
constexpr uint16_t kAttrLink = 0x1000;

struct DirEntry {
    // Packed values, stored unchanged.
    DirEntry(uint16_t attributes, uint32_t time, uint32_t date, uint32_t size, const char* name);
    // From DOS words: seconds = (time & 0x1F) * 2, minutes = (time >> 5) & 0x3F,
    // hours = (time >> 11) & 0x1F, day = date & 0x1F, month = (date >> 5) & 0x0F,
    // year byte = (date >> 9) + 60.
    DirEntry(uint16_t attributes, DosStamp stamp, uint32_t size, const char* name);
    // From a file-system search result: 0x10 for a directory, else 0, with
    // kAttrFifo, kAttrSocket or kAttrDevice for such an item, and
    // kAttrUnreadable (with kAttrLink for a link) for one that cannot be
    // opened, whose size is then 0 like a special item's; the
    // last-write time, or the creation time when the last-write time is zero;
    // the low 32 bits of the size; the given name (the caller chooses long or
    // short).
    DirEntry(const platform::FoundItem& item, const char* name);
    // The name the system knows the entry by, relative to the listed
    // directory, for every path handed to the platform: the escaped real
    // name (see platform::escapeName) when it differs from the shown name
    // (an upper-cased 8.3 form, a name holding '\\', '*' or '?'), else name.
    const char* systemText() const { return systemName.ownsNothing() ? name.str() : systemName.str(); }
    // Records the system name; nothing is stored when it equals name.
    void setSystemName(const char* text);

    // Copies get their own name (and ext pointing into it) and no next entry.
    DirEntry(const DirEntry& other);
    DirEntry& operator=(const DirEntry& other);

    // Packing rules. packTime: hundredths 0, seconds, minutes, hours from the
    // least significant byte. packDate: day, month, (year - 1920) mod 256, 0.
    static uint32_t packTime(int hour, int minute, int second);
    static uint32_t packDate(int year, int month, int day);

    // Next entry of a directory content's chain, in scan order. Not owning:
    // the content that builds the chain owns its entries.
    DirEntry* nextEntry = nullptr;
    uint16_t attributes = 0;  // the kAttr bits above
    uint32_t time = 0;        // see packTime
    uint32_t date = 0;        // see packDate
    uint32_t size = 0;        // bytes; 0 for directories in most sources
    DynString name;           // whole name as shown, base name and extension
    DynString systemName;     // see systemText; none when it is name
    uint32_t crc = 0;         // with hasCrc: the stored CRC-32
    bool hasCrc = false;      // an archive member: crc is its stored CRC-32
    // Points into name at its last '.', or to the constant text "." when the
    // name has no dot. Never null.
    const char* ext = ".";

private:
    void setExtFromName();
};
