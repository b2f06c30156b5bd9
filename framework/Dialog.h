// The base of every dialog of the program. One dialog procedure,
// dialogProcedure, serves every dialog: it routes each message to the most
// recently constructed dialog object that is still alive (currentDialog),
// so dialog objects nest like a stack: constructed (made current), run,
// destroyed (the previous one current again), in reverse order.
#pragma once

#include <windows.h>

#include <cstdint>

#include "strings/DynString.h"

class DialogControl;
class Window;

class Dialog {
public:
    // Pushes the object: the current dialog becomes its previous dialog and
    // the object becomes currentDialog. `parent` is the owner window and the
    // source of the instance handle; it may be null (no owner, the
    // program's own module).
    Dialog(Window* parent, uint16_t templateId);
    // Destroys a modeless window that is still there, then makes the
    // previous dialog current again.
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // DialogBoxParam with the parent's instance, the template, the parent's
    // window and the dialog procedure; returns its result (-1 when the
    // dialog could not be made).
    INT_PTR runModal();
    // Unless a window exists already, CreateDialogParam with the same
    // arguments. Returns whether a window exists.
    bool createModeless();
    // ShowWindow(SW_SHOW) on the dialog window.
    void show();
    // DestroyWindow if a modeless window was created; clears the mark.
    void destroy();
    // EndDialog(window, result) for a modal dialog.
    void end(INT_PTR result);
    // The control's text, of any length, as a new string: read into 80
    // characters and, while the text fills the buffer, again with 80 more.
    // A missing control or window gives the empty text.
    DynStringPtr itemText(int id) const;

    // Refreshed by dialogProcedure with every message; null before.
    HWND windowHandle() const { return hwnd; }
    bool isCreated() const { return created; }
    Window* parentWindow() const { return parent; }
    uint16_t templateId() const { return templateNumber; }
    Dialog* previousDialog() const { return previous; }

    // The dialog procedure's result for a message. WM_INITDIALOG returns
    // init(). WM_COMMAND: the control id is the low word of wParam and the
    // notification code the high word; when a control wrapper with that id
    // is in this dialog's list and its notify(code) returns 1 the result is
    // 1, otherwise command(id, code). Every other message returns 0.
    virtual INT_PTR handleMessage(UINT message, WPARAM wParam);
    // A command from a control or menu; default returns 0.
    virtual INT_PTR command(int id, int code);
    // WM_INITDIALOG; default returns 1 (the system sets the focus).
    virtual INT_PTR init();

protected:
    // A procedure other than dialogProcedure for this dialog; null means
    // dialogProcedure.
    DLGPROC procedure = nullptr;

private:
    friend class DialogControl;
    friend INT_PTR CALLBACK dialogProcedure(HWND, UINT, WPARAM, LPARAM);

    HINSTANCE moduleOfParent() const;
    HWND ownerWindow() const;
    DLGPROC procedureToUse() const;

    uint16_t templateNumber;           // the dialog resource
    HWND hwnd = nullptr;               // refreshed with every message
    bool created = false;              // a modeless window exists
    Window* parent;                    // owner window
    Dialog* previous;                  // currentDialog before this object
    DialogControl* firstControl = nullptr;  // this dialog's control wrappers
};

// The dialog object that receives dialog messages: the most recently
// constructed one still alive; null when none is.
Dialog* currentDialog();

// The dialog procedure of every dialog: 0 when there is no current dialog;
// otherwise stores hwnd as the current dialog's window handle and returns
// its handleMessage(message, wParam).

// Colours every dialog paints its face, labels and fields with when `on`
// (a dark colour scheme); off, the system's. Process-wide: the window that
// chooses the scheme sets them.
struct DialogColours {
    bool on = false;
    COLORREF face = 0, text = 0, field = 0;
};
DialogColours& dialogColours();
INT_PTR CALLBACK dialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
