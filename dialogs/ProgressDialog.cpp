// The progress dialog: percentage arithmetic, gauge updates and the cancel
// button, served by pumping messages from inside the operation.
#include "dialogs/ProgressDialog.h"

#include "framework/Window.h"
#include "resources/CommandIds.h"
#include "dialogs/GaugeWindow.h"

ProgressDialog::ProgressDialog(Window* parent, int32_t stages)
    : ProgressMonitor(stages), Dialog(parent, kProgressDialog), gauge(this, kProgressGauge) {
    // The dialog template names the gauge class; without it the dialog
    // could not be made at all.
    GaugeWindow::registerClass(parent ? parent->moduleInstance() : GetModuleHandleA(nullptr));
    if (parent && parent->windowHandle()) EnableWindow(parent->windowHandle(), FALSE);
    if (createModeless()) show();
}

ProgressDialog::~ProgressDialog() {
    // Enabling the parent first keeps the activation in this program when
    // the dialog window goes.
    Window* owner = parentWindow();
    if (owner && owner->windowHandle()) EnableWindow(owner->windowHandle(), TRUE);
    destroy();
}

void ProgressDialog::showPercentage(int32_t percentage) {
    gauge.send(GaugeWindow::kSetPercentage, static_cast<WPARAM>(percentage), 0);
}

void ProgressDialog::setCaption(const char* text) {
    if (windowHandle()) SetDlgItemTextA(windowHandle(), kProgressCaption, text ? text : "");
    const int32_t start = beginStage();
    if (start >= 0) showPercentage(start);
}

int ProgressDialog::step(int32_t total, int32_t done) {
    int64_t q = 100;
    if (total > 0) {
        if (done < 0) done = 0;
        if (done > total) done = total;
        q = static_cast<int64_t>(done) * 100 / total;
    }
    const int32_t d = static_cast<int32_t>(q < 100 ? q + 1 : q);
    int32_t e = d / stageCount + basePercent + stageIndex * stageWidth;
    if (e < 100) ++e;
    if (e == lastPercent) {
        const int16_t before = skipCountdown;
        --skipCountdown;
        if (before > 0) return 0;
    }
    stagePercent = d;
    if (e > highestPercent) {
        highestPercent = e;
        showPercentage(e);
    }
    lastPercent = e;
    skipCountdown = kSkippedSteps;
    return pollCancel();
}

int ProgressDialog::pollCancel() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            cancelFlag = 1;
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return cancelFlag;
}

INT_PTR ProgressDialog::onCancelCommand(int id, int) {
    if (id != IDCANCEL) return 0;
    cancelFlag = 1;
    return 1;
}
