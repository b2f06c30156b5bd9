// Control wrappers: list membership in their dialog and the control calls.
#include "framework/DialogControl.h"

#include "framework/Dialog.h"

DialogControl::DialogControl(Dialog* dialog, int id) : id(id), owner(dialog) {
    if (!owner) return;
    DialogControl** link = &owner->firstControl;
    while (*link) link = &(*link)->next;
    *link = this;
}

DialogControl::~DialogControl() {
    if (!owner) return;
    for (DialogControl** link = &owner->firstControl; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

int DialogControl::notify(int) { return 0; }

void DialogControl::setText(const char* text) {
    SetDlgItemTextA(dialogWindow(), id, text ? text : "");
}

HWND DialogControl::dialogWindow() const { return owner ? owner->windowHandle() : nullptr; }

LRESULT DialogControl::sendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND dialog = dialogWindow();
    return dialog ? SendDlgItemMessageA(dialog, id, message, wParam, lParam) : 0;
}

LRESULT DialogControl::send(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = controlHandle();
    return window ? SendMessageA(window, message, wParam, lParam) : 0;
}

UINT DialogControl::getText(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    HWND dialog = dialogWindow();
    return dialog ? GetDlgItemTextA(dialog, id, buffer, size) : 0;
}

HWND DialogControl::controlHandle() {
    if (!control || !IsWindow(control)) {
        HWND dialog = dialogWindow();
        control = dialog ? GetDlgItem(dialog, id) : nullptr;
    }
    return control;
}

int DialogControl::dirList(char* pathSpec, int staticId, UINT fileType) {
    HWND dialog = dialogWindow();
    return dialog ? DlgDirListA(dialog, pathSpec, id, staticId, fileType) : 0;
}

BOOL DialogControl::dirSelect(char* buffer, int size) {
    HWND dialog = dialogWindow();
    return dialog ? DlgDirSelectExA(dialog, buffer, size, id) : FALSE;
}

void DialogControl::setCheck(int state) { send(BM_SETCHECK, static_cast<WPARAM>(state), 0); }

int DialogControl::isChecked() { return static_cast<int>(send(BM_GETCHECK, 0, 0)); }
