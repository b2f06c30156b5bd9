// DirEntry: the constructors that turn the three kinds of time stamps (packed,
// DOS words, file-system local times) into the packed form.
#include "strings/DirEntry.h"

#include <cstring>

#include "platform/Platform.h"

// The hour lands in the top byte so that integer order is time order: 13:05:30 gives 0x0D051E00.
uint32_t DirEntry::packTime(int hour, int minute, int second) {
    return (static_cast<uint32_t>(hour & 0xFF) << 24) | (static_cast<uint32_t>(minute & 0xFF) << 16) |
           (static_cast<uint32_t>(second & 0xFF) << 8);
}

uint32_t DirEntry::packDate(int year, int month, int day) {
    // One byte covers 1920 to 2175, and dates order correctly within that span: 2024 is stored as
    // 104, and 2176 would wrap to 0.
    const uint32_t yearByte = static_cast<uint32_t>(year - 1920) & 0xFF;
    return (yearByte << 16) | (static_cast<uint32_t>(month & 0xFF) << 8) |
           static_cast<uint32_t>(day & 0xFF);
}

DirEntry::DirEntry(uint16_t attributes_, uint32_t time_, uint32_t date_, uint32_t size_,
                   const char* name_)
    : attributes(attributes_), time(time_), date(date_), size(size_), name(name_) {
    setExtFromName();
}

DirEntry::DirEntry(uint16_t attributes_, DosStamp stamp, uint32_t size_, const char* name_)
    : attributes(attributes_), size(size_), name(name_) {
    // DOS words count seconds in twos, so an odd second can't come from here.
    const int seconds = (stamp.time & 0x1F) * 2;
    const int minutes = (stamp.time >> 5) & 0x3F;
    const int hours = (stamp.time >> 11) & 0x1F;
    time = packTime(hours, minutes, seconds);
    const uint32_t day = stamp.date & 0x1F;
    const uint32_t month = (stamp.date >> 5) & 0x0F;
    const uint32_t yearByte = (static_cast<uint32_t>(stamp.date >> 9) + 60) & 0xFF;  // DOS years count from 1980
    date = (yearByte << 16) | (month << 8) | day;
    setExtFromName();
}

DirEntry::DirEntry(const platform::FoundItem& item, const char* name_)
    : attributes(item.isDirectory ? kAttrDirectory : 0),
      size(static_cast<uint32_t>(item.size & 0xFFFFFFFFu)),
      name(name_) {
    using Special = platform::FoundItem::Special;
    switch (item.special) {
    case Special::Fifo: attributes |= kAttrFifo; break;
    case Special::Socket: attributes |= kAttrSocket; break;
    case Special::Device: attributes |= kAttrDevice; break;
    case Special::None: break;
    }
    // This replaces the bits set so far, so an unreachable item is marked neither as a directory
    // nor as a special item.
    if (item.unreachable) attributes = uint16_t(kAttrUnreadable | (item.isLink ? kAttrLink : 0));
    if (attributes & (kAttrSpecial | kAttrUnreadable)) size = 0;
    const platform::LocalTime& t = item.hasLastWrite ? item.lastWrite : item.creation;
    time = packTime(t.hour, t.minute, t.second);
    date = packDate(t.year, t.month, t.day);
    setExtFromName();
    // Compared with the shown name_, not with item.name: when the caller shows the short form, the
    // real name is still kept for system calls.
    setSystemName(item.systemName[0] ? item.systemName : item.name);
}

void DirEntry::setSystemName(const char* text) {
    if (!text || std::strcmp(text, name.str()) == 0) systemName = DynString();
    else systemName.assign(text);
}

// ext is worked out anew, because the other entry's pointer leads into the other entry's buffer.
// The chain link stays null.
DirEntry::DirEntry(const DirEntry& other)
    : attributes(other.attributes), time(other.time), date(other.date), size(other.size),
      name(other.name), systemName(other.systemName), crc(other.crc), hasCrc(other.hasCrc) {
    setExtFromName();
}

DirEntry& DirEntry::operator=(const DirEntry& other) {
    if (this != &other) {
        attributes = other.attributes;
        time = other.time;
        date = other.date;
        size = other.size;
        name = other.name;
        systemName = other.systemName;
        crc = other.crc;
        hasCrc = other.hasCrc;
        // The assignment to name replaced the text ext pointed into. nextEntry is left alone, so
        // the target keeps its place in its own chain.
        setExtFromName();
    }
    return *this;
}

void DirEntry::setExtFromName() {
    // A relative path (a whole-tree entry) has its extension in its last name.
    const char* text = name.text();
    const char* last = text ? std::strrchr(text, '\\') : nullptr;
    // The search starts behind the last backslash, so "v1.2\readme" has no extension, and
    // "src\a.tar.gz" has ".gz".
    const char* dot = text ? std::strrchr(last ? last + 1 : text, '.') : nullptr;
    // The pointer is good only while name keeps its buffer; whoever changes name must run this
    // again.
    ext = dot ? dot : ".";
}
