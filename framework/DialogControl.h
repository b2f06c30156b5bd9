// A wrapper around one control of a dialog that needs behaviour or
// convenient access. Wrappers are members of their dialog object and are
// kept in the dialog's list, which routes WM_COMMAND notifications to them.
#pragma once

#include <windows.h>

class Dialog;

class DialogControl {
public:
    // Appends the wrapper to the end of the dialog's list.
    DialogControl(Dialog* dialog, int id);
    // Removes the wrapper from the dialog's list, so that a message that
    // arrives later never reaches a destroyed wrapper.
    virtual ~DialogControl();
    DialogControl(const DialogControl&) = delete;
    DialogControl& operator=(const DialogControl&) = delete;

    // A WM_COMMAND notification of this control; 1 when handled (the dialog
    // then returns 1 without calling its command). Default: 0.
    virtual int notify(int code);
    // Shows the text in the control (default SetDlgItemText).
    virtual void setText(const char* text);

    // SendDlgItemMessage on the dialog window.
    LRESULT sendMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
    // SendMessage to controlHandle(); 0 when there is no control.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam);
    // GetDlgItemText into buffer; returns the characters copied.
    UINT getText(char* buffer, int size) const;
    // The control window: GetDlgItem on first use, then the kept handle.
    // Null while the dialog has no window (and then looked up again).
    HWND controlHandle();
    // DlgDirList into this list box, showing the directory in the static
    // control staticId (0: none). pathSpec must be writable, MAX_PATH + 1
    // bytes at least: the system writes the file-name part back. Returns
    // DlgDirList's result.
    int dirList(char* pathSpec, int staticId, UINT fileType);
    // DlgDirSelectEx from this list box; nonzero when a directory or drive
    // is selected.
    BOOL dirSelect(char* buffer, int size);
    // BM_SETCHECK / BM_GETCHECK.
    void setCheck(int state);
    int isChecked();

    int controlId() const { return id; }
    Dialog* dialog() const { return owner; }
    DialogControl* nextControl() const { return next; }

protected:
    HWND dialogWindow() const;

private:
    friend class Dialog;

    HWND control = nullptr;       // kept after the first GetDlgItem
    int id;                       // control id in the dialog template
    Dialog* owner;
    DialogControl* next = nullptr;
};
