// The dialog base: the stack of dialog objects, modal and modeless runs,
// and the routing of commands to control wrappers.
#include "framework/Dialog.h"

#include <string>
#include <vector>

#include "framework/DialogControl.h"
#include "framework/Handle.h"
#include "framework/Window.h"
#include "platform/win32/WideText.h"

namespace {
// The most recently constructed dialog object still alive.
Dialog* current = nullptr;
constexpr int kTextStep = 80;  // itemText reads in steps of this many characters
}  // namespace

Dialog* currentDialog() { return current; }

Dialog::Dialog(Window* parent, uint16_t templateId)
    : templateNumber(templateId), parent(parent), previous(current) {
    current = this;
}

Dialog::~Dialog() {
    // A modeless window left behind would go on receiving messages through
    // dialogProcedure, routed to whichever object is current by then.
    destroy();
    current = previous;
}

HINSTANCE Dialog::moduleOfParent() const {
    return parent ? parent->moduleInstance() : GetModuleHandleA(nullptr);
}

HWND Dialog::ownerWindow() const { return parent ? parent->windowHandle() : nullptr; }

DLGPROC Dialog::procedureToUse() const { return procedure ? procedure : dialogProcedure; }

INT_PTR Dialog::runModal() {
    return DialogBoxParamA(moduleOfParent(), MAKEINTRESOURCEA(templateNumber), ownerWindow(),
                           procedureToUse(), 0);
}

bool Dialog::createModeless() {
    if (!created) {
        HWND window = CreateDialogParamA(moduleOfParent(), MAKEINTRESOURCEA(templateNumber),
                                         ownerWindow(), procedureToUse(), 0);
        if (window) {
            hwnd = window;
            created = true;
        }
    }
    return created;
}

void Dialog::show() {
    if (hwnd) ShowWindow(hwnd, SW_SHOW);
}

void Dialog::destroy() {
    if (created) {
        created = false;
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        hwnd = nullptr;
    }
}

void Dialog::end(INT_PTR result) {
    if (hwnd) EndDialog(hwnd, result);
}

DynStringPtr Dialog::itemText(int id) const {
    // Read wide, so that a path outside the ANSI code page comes back whole.
    std::wstring buffer;
    int size = 0;
    UINT copied = 0;
    do {
        size += kTextStep;
        buffer.assign(static_cast<size_t>(size), L'\0');
        if (!hwnd) break;
        copied = GetDlgItemTextW(hwnd, id, &buffer[0], size);
        // A text that fills the buffer may have been cut: read again.
        if (static_cast<int>(copied) < size - 1) break;
    } while (true);
    return std::make_unique<DynString>(platform::narrowText(buffer.data(), copied).c_str());
}

INT_PTR Dialog::handleMessage(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_INITDIALOG:
        return init();
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        for (DialogControl* control = firstControl; control; control = control->next) {
            if (control->id == id) {
                if (control->notify(code) == 1) return 1;
                break;
            }
        }
        return command(id, code);
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        const DialogColours& colours = dialogColours();
        if (!colours.on) return 0;
        HDC dc = reinterpret_cast<HDC>(wParam);
        const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, colours.text);
        SetBkColor(dc, field ? colours.field : colours.face);
        static BrushHandle faceBrush, fieldBrush;
        static COLORREF faceMade = CLR_INVALID, fieldMade = CLR_INVALID;
        if (faceMade != colours.face) {
            faceBrush.reset(CreateSolidBrush(colours.face));
            faceMade = colours.face;
        }
        if (fieldMade != colours.field) {
            fieldBrush.reset(CreateSolidBrush(colours.field));
            fieldMade = colours.field;
        }
        return reinterpret_cast<INT_PTR>(field ? fieldBrush.get() : faceBrush.get());
    }
    default:
        return 0;
    }
}

DialogColours& dialogColours() {
    static DialogColours colours;
    return colours;
}

INT_PTR Dialog::command(int, int) { return 0; }
INT_PTR Dialog::init() { return 1; }

INT_PTR CALLBACK dialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (!current) return 0;
    current->hwnd = hwnd;
    return current->handleMessage(message, wParam);
}
