// ViewPainter: one paint of the main window's client area into a device
// context: the title band with the side names, the column headers of a
// directory comparison, the aligned rows with labels, difference and inline
// colours, block lines and the pane separator, and the area below the rows.
// While it draws the rows it fills the window's RowMap.
#pragma once

#include <windows.h>

#include <cstdint>

#include "window/ColourScheme.h"

class MainWindow;
class PaintContext;
class Settings;
class LineList;
struct ColumnSpec;

// Control characters in names and lines (ESC, BEL, CR, LF, ...; tabs are
// expanded before this) would draw as nothing or as glyphs the font happens
// to hold: each is painted as this visible placeholder, the currency sign
// of the ANSI code page, one column wide like the character it stands for.
constexpr char kControlPlaceholder = '\xA4';
// Replaces every byte below 0x20 and 0x7F of the NUL-terminated text in
// place by kControlPlaceholder.
void showControlCharacters(char* text);

class ViewPainter {
public:
    ViewPainter(MainWindow& window, PaintContext& context, const RECT& update);
    ViewPainter(const ViewPainter&) = delete;
    ViewPainter& operator=(const ViewPainter&) = delete;

    // Draws every part of the view that meets the update rectangle.
    void paint();

    // Pen slots of the paint context, each created on first use.
    enum Pen : int { kHighlightPen = 0, kShadowPen = 1, kBlackPen = 2, kFacePen = 3 };

private:
    struct Colours {
        COLORREF foreground;
        COLORREF background;
    };

    void fill(int left, int top, int right, int bottom, COLORREF colour);
    void usePen(Pen pen);
    void hline(Pen pen, int x1, int y, int x2);
    void vline(Pen pen, int x, int y1, int y2);

    void paintBands();
    void paintHint();
    // The name, with the encoding of the side's file when it is not ANSI.
    void paintPathBox(int left, int right, const char* name, const LineList* content);
    void paintBandNote(int left, int right);
    void paintColumnHeaders(int side, int left, int top, int right, int bottom);
    void paintHeaderCell(int left, int top, int right, int bottom, const char* caption,
                         uint16_t flags);
    // Returns the y below the last displayed row (rowsTop when none).
    int paintRows();
    void paintBelowRows(int y);

    MainWindow& w_;
    PaintContext& pc_;
    HDC dc_;
    RECT update_;
    Settings& settings_;
    ColourScheme scheme_;  // the colours of this paint
    int W_, S_, L_, M_, N_;   // client width, separator, label height, split mode, label cell width
    bool directory_;          // a directory comparison (layout and behaviour)
};
