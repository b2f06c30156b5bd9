// A device context held for drawing in one window: from BeginPaint while
// painting, from GetDC otherwise, or borrowed from the caller (a memory or
// printer device context). It carries the drawing helpers the views need:
// fixed-pitch text output through an advance array, lines, frames and four
// pen slots that live as long as the context.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/PenHandle.h"

class Window;

class PaintContext {
public:
    static constexpr int kPenSlots = 4;
    // Length flag of textOut: draw the whole text without an advance array.
    static constexpr int kWholeText = 0x8000;

    // A context on `owner` holding no device context yet: not painting, no
    // advance array, charAdvance 8, empty pen slots.
    explicit PaintContext(Window* owner);
    // A context that draws into `dc`, which stays the caller's: it is never
    // released or deleted here, and the objects selected into it when the
    // context was made are selected again at destruction. `area` becomes the
    // paint structure's rcPaint (what the drawing code is asked to cover).
    // `owner` may be null when getDC and beginPaint are not used.
    PaintContext(Window* owner, HDC dc, const RECT& area = RECT{0, 0, 0, 0});
    // Ends painting (EndPaint) or releases a device context from getDC; the
    // advance array is freed and the pens are deleted (last slot first),
    // after the device context's original objects are selected again.
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    // BeginPaint on the owner's window; keeps its device context and marks
    // the context as painting. Does nothing while a device context is held.
    void beginPaint();
    // Ends painting: clears the mark, calls EndPaint, forgets the device
    // context. Does nothing unless painting.
    void endPaint();
    // Unless painting or already holding one, takes the owner window's
    // device context (GetDC). Returns the context held (null on failure).
    HDC getDC();
    // Unless painting, releases a device context taken by getDC.
    void releaseDC();

    // The device context held; null when none.
    HDC dc() const { return dc_; }
    // The paint structure filled by beginPaint (rcPaint is the area to draw).
    const PAINTSTRUCT& paintStruct() const { return paint_; }
    bool isPainting() const { return painting_; }
    Window* owner() const { return owner_; }

    // Selects the font and returns its metrics, read into one record shared
    // by the whole process: the next call overwrites it. The font stays
    // selected.
    const TEXTMETRICA& selectFont(HFONT font);
    // SelectObject; returns the previously selected object.
    HGDIOBJ selectObject(HGDIOBJ object);

    // MoveToEx then LineTo with the current pen; the end point is not drawn.
    void verticalLine(int x, int y1, int y2);
    void horizontalLine(int x1, int y, int x2);

    // ExtTextOut at (x, y), clipped to and filling `rect` (ETO_CLIPPED |
    // ETO_OPAQUE) in the current background colour.
    // - length with kWholeText set: the whole text, proportional spacing.
    // - otherwise length 0 means the whole text; the characters are placed
    //   at a fixed pitch of charAdvance pixels through the advance array,
    //   which grows to length + 16 entries when it is too short.
    // An empty (or null) text only fills the rectangle.
    void textOut(int x, int y, const RECT& rect, const char* text, int length);
    // The same for n UTF-16 units through ExtTextOutW: with advances (one
    // per unit, 0 for the second unit of a surrogate pair or a combining
    // mark) at those pitches, without them proportionally. With advances,
    // characters the selected font lacks are drawn in a fallback face that
    // has them, in their own cells (FontFallback).
    void textOutWide(int x, int y, const RECT& rect, const wchar_t* text, int n, const int* advances);
    // Width of n UTF-16 units in the selected font; 0 on failure.
    int textWidthWide(const wchar_t* text, int n) const;
    // Width of the text in the selected font (GetTextExtentPoint32); 0 for a
    // null text, without a device context or on failure.
    int textWidth(const char* text) const;
    // FrameRect with the stock brush of index stockIndex (e.g. BLACK_BRUSH).
    void frameRect(const RECT& rect, int stockIndex);

    // Pen slot 0 .. kPenSlots - 1; the pens are deleted with the context.
    PenHandle& pen(int slot) { return pens_[slot]; }

    // Advance of each character in fixed-pitch textOut; 8 after construction.
    int charAdvance = 8;

private:
    void takeDC(HDC dc);
    void restoreDC();

    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
    Window* owner_;
    bool painting_ = false;
    bool borrowed_ = false;          // dc_ belongs to the caller
    int savedState_ = 0;             // SaveDC level to restore, 0 when none
    std::unique_ptr<int[]> advances_;
    int advanceCapacity_ = 0;        // entries in advances_
    int advanceFill_ = 0;            // the charAdvance the entries hold
    PenHandle pens_[kPenSlots];
};
