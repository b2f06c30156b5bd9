// Control wrappers: list membership in their dialog and the control calls.
#include "framework/DialogControl.h"

#include <algorithm>
#include <string>

#include "framework/Dialog.h"
#include "platform/win32/WideText.h"

// Given an owner, a wrapper hooks itself onto the end of the dialog's singly linked list when
// constructed and unhooks itself when destroyed, so the dialog's command routing meets wrappers in
// construction order. The other methods reach the control either afresh through the dialog window
// and id, or through a cached handle that is checked before use. Text and paths are converted
// between narrow and wide strings around the system calls.
DialogControl::DialogControl(Dialog* dialog, int id) : id(id), owner(dialog) {
    if (!owner) return;
    DialogControl** link = &owner->firstControl;
    while (*link) link = &(*link)->next;
    *link = this;
}

DialogControl::~DialogControl() {
    if (!owner) return;
    // The walk holds the address of the pointer that leads to a wrapper, so removing the first one
    // updates the dialog's firstControl without a special case.
    for (DialogControl** link = &owner->firstControl; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

int DialogControl::notify(int) { return 0; }

// Texts go in and out wide, so that a path outside the ANSI code page (held
// as UTF-8, see platform/win32/WideText.h) shows and comes back whole.
void DialogControl::setText(const char* text) {
    SetDlgItemTextW(dialogWindow(), id, platform::wideText(text ? text : "").c_str());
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
    if (!dialogWindow()) return 0;
    const DynStringPtr text = owner->itemText(id);
    return static_cast<UINT>(platform::copyNarrow(buffer, static_cast<size_t>(size), text->str()));
}

HWND DialogControl::controlHandle() {
    // IsWindow rejects a kept handle whose window has been destroyed, so the id is looked up again
    // in the dialog's present window.
    if (!control || !IsWindow(control)) {
        HWND dialog = dialogWindow();
        control = dialog ? GetDlgItem(dialog, id) : nullptr;
    }
    return control;
}

int DialogControl::dirList(char* pathSpec, int staticId, UINT fileType) {
    HWND dialog = dialogWindow();
    if (!dialog || !pathSpec) return 0;
    std::wstring wide = platform::wideText(pathSpec);
    // The system writes into this buffer, so a short spec such as *.txt still gets MAX_PATH + 1
    // characters; a longer one keeps its length plus one.
    wide.resize(std::max<size_t>(wide.size(), MAX_PATH) + 1, L'\0');
    const int listed = DlgDirListW(dialog, &wide[0], id, staticId, fileType);
    // The name part written back takes the place of the spec.
    (void)platform::copyNarrow(pathSpec, MAX_PATH + 1, platform::narrowText(wide.c_str()));
    return listed;
}

BOOL DialogControl::dirSelect(char* buffer, int size) {
    HWND dialog = dialogWindow();
    if (!dialog || !buffer || size <= 0) return FALSE;
    std::wstring wide(static_cast<size_t>(MAX_PATH) + 1, L'\0');
    const BOOL isDirectory = DlgDirSelectExW(dialog, &wide[0], MAX_PATH + 1, id);
    (void)platform::copyNarrow(buffer, static_cast<size_t>(size), platform::narrowText(wide.c_str()));
    return isDirectory;
}

void DialogControl::setCheck(int state) { send(BM_SETCHECK, static_cast<WPARAM>(state), 0); }

int DialogControl::isChecked() { return static_cast<int>(send(BM_GETCHECK, 0, 0)); }
