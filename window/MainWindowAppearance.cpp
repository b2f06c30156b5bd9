// How the main window shows its comparison: the split mode, hiding matching
// areas, the centred separator, the view font and the six colours.
#include <cstring>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "window/MainWindow.h"

void MainWindow::setSplitMode(int mode) {
    if (document->splitMode == mode) return;
    document->splitMode = static_cast<int16_t>(mode);
    invalidateAll();
    paintNow();
}

void MainWindow::toggleHideMatching() {
    Settings& s = *settings();
    s.Options ^= kOptShowMatching;
    updateMenuChecks();
    CompareDocument& d = *document;
    if ((s.Options & kOptShowMatching) == 0 && d.nextOfKind(d.topRow, 0, 1) == -1)
        d.topRow = d.previousOfKind(d.topRow, 0, 1);
    verticalBar.setPosition(d.topRow, true);
    invalidateAll();
    paintNow();
}

void MainWindow::centerSeparator() {
    const int x = clientWidth / 2;
    if (x != separatorX) {
        separatorX = x;
        invalidateAll();
    }
    SendMessageA(hwnd, WM_HSCROLL, kCmdStartOfLine, 0);
}

static BOOL defaultChooseFont(CHOOSEFONTA* record) { return ChooseFontA(record); }
static BOOL defaultChooseColor(CHOOSECOLORA* record) { return ChooseColorA(record); }

void MainWindow::chooseViewFont() {
    Settings& s = *settings();
    LOGFONTA lf;
    std::memcpy(&lf, &s.font, sizeof lf);
    if (lf.lfHeight == 0 || lf.lfFaceName[0] == '\0') {
        // A record that leaves size or face to the system: the dialog opens
        // at the font the view really uses, not at "Size: 0".
        WindowDC dc(hwnd);
        ScopedSelect select(dc.get(), viewFont.get());
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc.get(), &tm)) {
            lf.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
            lf.lfWeight = tm.tmWeight;
            lf.lfCharSet = tm.tmCharSet;
            lf.lfPitchAndFamily = tm.tmPitchAndFamily;
        }
        if (lf.lfFaceName[0] == '\0') GetTextFaceA(dc.get(), LF_FACESIZE, lf.lfFaceName);
    }
    CHOOSEFONTA record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = hwnd;
    record.lpLogFont = &lf;
    record.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    auto choose = prompts.chooseFont != nullptr ? prompts.chooseFont : defaultChooseFont;
    if (!choose(&record)) return;
    std::memcpy(static_cast<void*>(&s.font), &lf, sizeof lf);
    {
        WindowDC dc(hwnd);
        takeViewFontMetrics(dc.get());
    }
    layoutHeader();
    usableHeight = (clientHeight / fontHeight) * fontHeight;
    fullRows = (usableHeight - rowsTop) / rowHeight;
    updateRanges();
    invalidateAll();
}

// The colour dialog has no title of its own to set: its hook names the
// colour being edited when the dialog starts.
static UINT_PTR CALLBACK colourDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const CHOOSECOLORA*>(lParam);
        if (record != nullptr && record->lCustData != 0)
            SetWindowTextA(dialog, reinterpret_cast<const char*>(record->lCustData));
    }
    return 0;
}

void MainWindow::chooseColour(uint32_t& colour, const char* title) {
    static COLORREF custom[16];
    for (COLORREF& c : custom) c = RGB(255, 255, 255);
    CHOOSECOLORA record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = hwnd;
    record.rgbResult = colour;
    record.lpCustColors = custom;
    record.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN | CC_ENABLEHOOK;
    record.lpfnHook = colourDialogHook;
    record.lCustData = reinterpret_cast<LPARAM>(title);
    auto choose = prompts.chooseColor != nullptr ? prompts.chooseColor : defaultChooseColor;
    if (!choose(&record)) return;
    colour = record.rgbResult;
    invalidateAll();
}
