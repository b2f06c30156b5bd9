// The system calls of the dialogs, printing and help that a test must be
// able to replace: the common Open and Print dialogs, message boxes and
// beeps, WinHelp and the help page, and the printer's device context. The
// program uses the system's own (DialogServices itself); a test derives from
// it, overrides what it records or answers, and installs its object.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

class DialogServices {
public:
    virtual ~DialogServices() = default;

    // --- common dialogs, boxes, beeps ---
    virtual BOOL getOpenFileName(OPENFILENAMEA* record);
    virtual BOOL printDlg(PRINTDLGA* record);
    virtual DWORD commDlgExtendedError();
    virtual int messageBox(HWND owner, const char* text, const char* caption, UINT type);
    virtual void messageBeep(UINT type);

    // --- help ---
    // WinHelp with the file name as given; TRUE when WinHelp took the request.
    virtual BOOL winHelp(HWND owner, const char* file, UINT command, ULONG_PTR data);
    // Whether the help file can be shown by WinHelp here: the program can
    // start WinHelp and the file is in one of the places WinHelp looks.
    virtual bool helpFileAvailable(const char* file);
    // Opens the help page beside the program with the user's browser; true
    // when the system took the request. Otherwise failure says why: the
    // page's full path, a blank line and the system's reason.
    // The user's browser (ShellExecuteEx without the shell's own error box),
    // else, under Wine, the system's browser through winebrowser.
    virtual bool openHelpPage(HWND owner, const char* page, std::string& failure);
    // The page in Talve's own help window (HelpWindow); false when it cannot
    // be read or shown.
    virtual bool showHelpWindow(HWND owner, const char* page);

    // --- the printer ---
    virtual HDC createDC(const char* driver, const char* device, const char* output,
                         const DEVMODEA* mode);
    virtual BOOL deleteDC(HDC dc);
    virtual int setAbortProc(HDC dc, ABORTPROC procedure);
    virtual int startDoc(HDC dc, const DOCINFOA* info);
    virtual int startPage(HDC dc);
    virtual int endPage(HDC dc);
    virtual int endDoc(HDC dc);
    virtual int abortDoc(HDC dc);
    virtual BOOL getTextMetrics(HDC dc, TEXTMETRICA* metrics);
    virtual int getDeviceCaps(HDC dc, int index);
    // With textPitch above 0 the characters are placed at that pitch (wide
    // ones at two), so the printed columns are those of the text whatever
    // the font's own advances; 0 draws at the font's advances.
    virtual BOOL textOut(HDC dc, int x, int y, const char* text, int length);
    // TextOutW of n UTF-16 units.
    virtual BOOL textOutWide(HDC dc, int x, int y, const wchar_t* text, int n);
    // The pitch of textOut and textOutWide; the print job sets it to its
    // column width while it prints and clears it when it ends.
    int textPitch = 0;
    virtual HFONT createFont(const LOGFONTA* font);
    virtual HGDIOBJ selectObject(HDC dc, HGDIOBJ object);
    virtual BOOL deleteObject(HGDIOBJ object);
};

// The services in force: the installed object, else the system's own.
DialogServices& dialogServices();
// Installs services (null: the system's own again); returns the previous
// installed object (null when none was).
DialogServices* installDialogServices(DialogServices* services);
