// A printer for the print tests: dialog services whose Print dialog,
// device context and spooler calls are recorded as a list of events, with
// the answers each test scripts. The device context is a token that no GDI
// call ever sees.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/dialogs/DialogTestSupport.h"

namespace dialogtest {

class PrinterFake : public RecordingServices {
public:
    static HDC token() { return reinterpret_cast<HDC>(static_cast<INT_PTR>(0x5A17)); }

    // --- the Print dialog ---
    BOOL printDlgAnswer = TRUE;
    DWORD extendedError = 0;
    bool returnDC = true;           // PD_RETURNDC honoured: hDC is set
    std::string chosenDevice;       // when not empty: hDevNames/hDevMode name this device
    std::vector<std::string> dialogStartedOn;  // the device each Print dialog started on ("" default)
    std::vector<DWORD> dialogFlags;
    // When set, the Print dialog leaves its owner as a modal dialog does when
    // it ends: enabled again and active, with the keyboard focus.
    bool actsModal = false;
    // What the user changes in the dialog, when set.
    std::function<void(PRINTDLGA*)> onPrintDialog;

    BOOL printDlg(PRINTDLGA* record) override {
        dialogFlags.push_back(record->Flags);
        dialogStartedOn.push_back(deviceOf(record->hDevNames));
        if (actsModal && record->hwndOwner) {
            EnableWindow(record->hwndOwner, TRUE);
            SetActiveWindow(record->hwndOwner);
            SetFocus(record->hwndOwner);
        }
        if (!printDlgAnswer) return FALSE;
        if (onPrintDialog) onPrintDialog(record);
        if (!chosenDevice.empty()) {
            if (record->hDevNames) GlobalFree(record->hDevNames);
            if (record->hDevMode) GlobalFree(record->hDevMode);
            record->hDevNames = makeNames("winspool", chosenDevice, "LPT1:");
            record->hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
        }
        if (returnDC && !(record->Flags & PD_PRINTSETUP)) record->hDC = token();
        return TRUE;
    }
    DWORD commDlgExtendedError() override { return extendedError; }

    // --- the device context and the spooler ---
    int setAbortAnswer = 1;
    int startDocAnswer = 1;
    std::deque<int> startPageAnswers;  // front first; 1 when empty
    std::deque<int> endPageAnswers;
    TEXTMETRICA metrics{};
    int horizontal = 4800;
    int vertical = 600;
    ABORTPROC abortProcedure = nullptr;
    std::string documentName;
    bool outputNull = false;
    std::vector<std::string> events;
    // Called after each TextOut with the number of TextOuts so far.
    std::function<void(int)> afterTextOut;
    int textOuts = 0;

    PrinterFake() {
        metrics.tmHeight = 10;
        metrics.tmExternalLeading = 0;
        metrics.tmAveCharWidth = 8;
        metrics.tmMaxCharWidth = 8;
    }

    HDC createDC(const char* driver, const char* device, const char* output, const DEVMODEA* mode) override {
        events.push_back(std::string("CreateDC ") + driver + "|" + device + "|" + output + (mode ? "|mode" : ""));
        return token();
    }
    BOOL deleteDC(HDC dc) override {
        events.push_back(dc == token() ? "DeleteDC" : "DeleteDC other");
        return TRUE;
    }
    int setAbortProc(HDC, ABORTPROC procedure) override {
        abortProcedure = procedure;
        events.push_back("SetAbortProc");
        return setAbortAnswer;
    }
    int startDoc(HDC, const DOCINFOA* info) override {
        documentName = info->lpszDocName ? info->lpszDocName : "";
        outputNull = info->lpszOutput == nullptr && info->cbSize == sizeof(DOCINFOA);
        events.push_back("StartDoc");
        return startDocAnswer;
    }
    int startPage(HDC) override {
        events.push_back("StartPage");
        return next(startPageAnswers);
    }
    int endPage(HDC) override {
        events.push_back("EndPage");
        return next(endPageAnswers);
    }
    int endDoc(HDC) override {
        events.push_back("EndDoc");
        return 1;
    }
    int abortDoc(HDC) override {
        events.push_back("AbortDoc");
        return 1;
    }
    // The printer's own font answers with `metrics`; a font the job made
    // answers as a fixed-pitch font of its height with cells 3/5 as wide.
    BOOL getTextMetrics(HDC, TEXTMETRICA* out) override {
        *out = metrics;
        if (selectedFont > 0) {
            const LONG height = std::abs(fonts[selectedFont - 1].lfHeight);
            out->tmHeight = height;
            out->tmExternalLeading = 0;
            out->tmAveCharWidth = height * 3 / 5;
            out->tmMaxCharWidth = height * 3 / 5;
            out->tmPitchAndFamily = TMPF_TRUETYPE;  // fixed pitch: TMPF_FIXED_PITCH clear
        }
        return TRUE;
    }
    int dpi = 0;  // LOGPIXELSX and LOGPIXELSY; 0: the printer does not say
    int getDeviceCaps(HDC, int index) override {
        if (index == LOGPIXELSX || index == LOGPIXELSY) return dpi;
        return index == HORZRES ? horizontal : index == VERTRES ? vertical : 0;
    }
    // Fonts the job made, in order; handles are their 1-based numbers.
    std::vector<LOGFONTA> fonts;
    int selectedFont = 0;  // 0: the printer's own
    int deletedFonts = 0;
    HFONT createFont(const LOGFONTA* font) override {
        fonts.push_back(*font);
        return reinterpret_cast<HFONT>(static_cast<INT_PTR>(fonts.size()));
    }
    HGDIOBJ selectObject(HDC, HGDIOBJ object) override {
        const int previous = selectedFont;
        selectedFont = static_cast<int>(reinterpret_cast<INT_PTR>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(previous));
    }
    BOOL deleteObject(HGDIOBJ) override {
        ++deletedFonts;
        return TRUE;
    }
    BOOL textOut(HDC, int x, int y, const char* text, int length) override {
        events.push_back("TextOut " + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::string(text, static_cast<size_t>(length)));
        ++textOuts;
        if (afterTextOut) afterTextOut(textOuts);
        return TRUE;
    }

    // Recorded like TextOut, the text as UTF-8.
    BOOL textOutWide(HDC, int x, int y, const wchar_t* text, int n) override {
        std::string utf8;
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, n, nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            utf8.resize(static_cast<size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, text, n, &utf8[0], size, nullptr, nullptr);
        }
        events.push_back("TextOut " + std::to_string(x) + "," + std::to_string(y) + " " + utf8);
        ++textOuts;
        if (afterTextOut) afterTextOut(textOuts);
        return TRUE;
    }

    // The TextOut events at the left margin x = leftX only, as "y text".
    int leftX = 0;
    std::vector<std::string> printed() const {
        std::vector<std::string> out;
        const std::string prefix = "TextOut " + std::to_string(leftX) + ",";
        for (const std::string& e : events) {
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        }
        return out;
    }
    bool has(const std::string& event) const {
        for (const std::string& e : events) {
            if (e == event) return true;
        }
        return false;
    }

    static HGLOBAL makeNames(const std::string& driver, const std::string& device, const std::string& output) {
        const size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
        char* base = reinterpret_cast<char*>(names);
        WORD at = sizeof(DEVNAMES);
        names->wDriverOffset = at;
        lstrcpyA(base + at, driver.c_str());
        at = static_cast<WORD>(at + driver.size() + 1);
        names->wDeviceOffset = at;
        lstrcpyA(base + at, device.c_str());
        at = static_cast<WORD>(at + device.size() + 1);
        names->wOutputOffset = at;
        lstrcpyA(base + at, output.c_str());
        GlobalUnlock(block);
        return block;
    }
    static std::string deviceOf(HGLOBAL names) {
        if (!names) return "";
        auto* n = static_cast<DEVNAMES*>(GlobalLock(names));
        std::string device = reinterpret_cast<const char*>(n) + n->wDeviceOffset;
        GlobalUnlock(names);
        return device;
    }

private:
    static int next(std::deque<int>& answers) {
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The print record as the main window sets it up.
inline PRINTDLGA printRecord(HWND owner) {
    PRINTDLGA record{};
    record.lStructSize = 66;
    record.hwndOwner = owner;
    record.Flags = PD_RETURNDC | PD_NOPAGENUMS;
    record.nCopies = 1;
    return record;
}

// "line 1" ... "line n", CR LF between them and after the last when asked.
inline std::string numberedText(int n, bool finalLineEnd) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        text += "line " + std::to_string(i);
        if (i < n || finalLineEnd) text += "\r\n";
    }
    return text;
}

}  // namespace dialogtest
