// Device-context handling and drawing helpers of PaintContext.
#include "framework/PaintContext.h"

#include "framework/FontFallback.h"

#include <cstring>

#include "framework/Window.h"

namespace {
// The metrics of the font selected last, shared by every context.
TEXTMETRICA sharedMetrics;
}  // namespace

PaintContext::PaintContext(Window* owner) : owner_(owner) {}

// A null dc leaves borrowed_ false and nothing held, so getDC or beginPaint can still fetch one
// from the owner; beginPaint then overwrites the area stored here.
PaintContext::PaintContext(Window* owner, HDC dc, const RECT& area) : owner_(owner) {
    paint_.hdc = dc;
    paint_.rcPaint = area;
    if (dc) {
        borrowed_ = true;
        takeDC(dc);
    }
}

PaintContext::~PaintContext() {
    if (painting_) {
        endPaint();
    } else if (dc_) {
        // The saved state is put back even for a borrowed device context, which selects the
        // caller's own pen again; only one taken by getDC is released.
        restoreDC();
        if (!borrowed_ && owner_) ReleaseDC(owner_->windowHandle(), dc_);
        dc_ = nullptr;
    }
    // The pens are no longer selected anywhere: delete them last slot first.
    for (int slot = kPenSlots - 1; slot >= 0; --slot) pens_[slot].clear();
}

// SaveDC gives a level above 0, or 0 on failure. Whatever is selected afterwards is undone by
// returning to that level, so drawing code need not put objects back itself.
void PaintContext::takeDC(HDC dc) {
    dc_ = dc;
    savedState_ = dc ? SaveDC(dc) : 0;
}

void PaintContext::restoreDC() {
    // Returning to the recorded level also drops any states saved on top of it. Zeroing the level
    // makes a second call do nothing.
    if (dc_ && savedState_ > 0) RestoreDC(dc_, savedState_);
    savedState_ = 0;
}

void PaintContext::beginPaint() {
    if (dc_ || !owner_) return;
    HDC dc = BeginPaint(owner_->windowHandle(), &paint_);
    if (!dc) return;
    painting_ = true;
    takeDC(dc);
}

void PaintContext::endPaint() {
    if (!painting_) return;
    painting_ = false;
    // The device context is valid only until EndPaint, so its state has to be restored before that
    // call. owner_ is set here, because beginPaint does not start painting without one.
    restoreDC();
    EndPaint(owner_->windowHandle(), &paint_);
    dc_ = nullptr;
}

HDC PaintContext::getDC() {
    if (!painting_ && !dc_ && owner_) {
        HDC dc = GetDC(owner_->windowHandle());
        if (dc) takeDC(dc);
    }
    return dc_;
}

void PaintContext::releaseDC() {
    if (painting_ || borrowed_ || !dc_) return;
    restoreDC();
    if (owner_) ReleaseDC(owner_->windowHandle(), dc_);
    dc_ = nullptr;
}

// Without a device context nothing is selected and the metrics left by the previous call, from
// whichever context, come back. A failed query zeroes the record, so an earlier font's sizes are
// not taken for this one's.
const TEXTMETRICA& PaintContext::selectFont(HFONT font) {
    if (dc_) {
        SelectObject(dc_, font);
        if (!GetTextMetricsA(dc_, &sharedMetrics)) std::memset(&sharedMetrics, 0, sizeof sharedMetrics);
    }
    return sharedMetrics;
}

HGDIOBJ PaintContext::selectObject(HGDIOBJ object) {
    return dc_ ? SelectObject(dc_, object) : nullptr;
}

void PaintContext::verticalLine(int x, int y1, int y2) {
    MoveToEx(dc_, x, y1, nullptr);
    LineTo(dc_, x, y2);
}

void PaintContext::horizontalLine(int x1, int y, int x2) {
    MoveToEx(dc_, x1, y, nullptr);
    LineTo(dc_, x2, y);
}

void PaintContext::textOut(int x, int y, const RECT& rect, const char* text, int length) {
    if (!text) text = "";
    if (length & kWholeText) {
        ExtTextOutA(dc_, x, y, ETO_CLIPPED | ETO_OPAQUE, &rect, text,
                    static_cast<UINT>(std::strlen(text)), nullptr);
        return;
    }
    if (length <= 0) length = static_cast<int>(std::strlen(text));
    // Grown only for a longer text, so one paint allocates a few times at
    // most. Refilled when the pitch changed since the entries were written:
    // the characters must always be placed at the current pitch.
    if (length > advanceCapacity_) {
        advanceCapacity_ = length + 16;
        advances_.reset(new int[advanceCapacity_]);
        // The new array is unfilled, so the mark is made to differ from charAdvance, which forces
        // the refill below. A first text of length 20 at charAdvance 8 gives 36 entries and mark
        // 7, then all 36 are set to 8.
        advanceFill_ = charAdvance - 1;
    }
    // The array is still null when the first text drawn is empty. The whole capacity is filled,
    // not just length entries, so a longer text that fits needs no refill.
    if (advanceFill_ != charAdvance && advances_) {
        for (int i = 0; i < advanceCapacity_; ++i) advances_[i] = charAdvance;
        advanceFill_ = charAdvance;
    }
    ExtTextOutA(dc_, x, y, ETO_CLIPPED | ETO_OPAQUE, &rect, text, static_cast<UINT>(length),
                length > 0 ? advances_.get() : nullptr);
}

void PaintContext::textOutWide(int x, int y, const RECT& rect, const wchar_t* text, int n, const int* advances) {
    FontFallback::instance().textOut(dc_, x, y, rect, text, n, advances);
}

int PaintContext::textWidthWide(const wchar_t* text, int n) const {
    if (!text || !dc_ || n <= 0) return 0;
    SIZE size{};
    if (!GetTextExtentPoint32W(dc_, text, n, &size)) return 0;
    return size.cx;
}

int PaintContext::textWidth(const char* text) const {
    if (!text || !dc_) return 0;
    SIZE size{};
    if (!GetTextExtentPoint32A(dc_, text, static_cast<int>(std::strlen(text)), &size)) return 0;
    return size.cx;
}

void PaintContext::frameRect(const RECT& rect, int stockIndex) {
    FrameRect(dc_, &rect, static_cast<HBRUSH>(GetStockObject(stockIndex)));
}
