// Scalable replacements for bitmap fonts above 96 DPI.
#include "framework/ScalableFont.h"

#include <cstring>

// Builds the replacement from a copy of the request, so weight and style carry over while size and
// face are overridden.
FontHandle scalableFixedPitchFont(HDC dc, const LOGFONTA& requested, const TEXTMETRICA& metrics) {
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    const bool bitmap = (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) == 0;
    if (dpi <= 96 || !bitmap || metrics.tmHeight <= 0) return FontHandle();
    LOGFONTA scaled = requested;
    // Negative means character height without internal leading: height 15, leading 3 at 144 DPI
    // gives -18.
    scaled.lfHeight = -MulDiv(metrics.tmHeight - metrics.tmInternalLeading, dpi, 96);
    scaled.lfWidth = 0;
    scaled.lfCharSet = DEFAULT_CHARSET;
    scaled.lfOutPrecision = OUT_TT_PRECIS;
    scaled.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strcpy(scaled.lfFaceName, "Courier New");
    return FontHandle(CreateFontIndirectA(&scaled));
}
