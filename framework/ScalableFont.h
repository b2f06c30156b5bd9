// Fonts that follow the screen's resolution. A bitmap font keeps its pixel
// size at any logical DPI: above 96 DPI its cells would shrink against
// everything else the system scales, so a scalable face of the same size at
// that resolution takes its place.
#pragma once

#include <windows.h>

#include "framework/Handle.h"

// For the font whose request is `requested` and whose metrics (on dc) are
// `metrics`: a scalable fixed-pitch font ("Courier New") of the same
// character height scaled from 96 DPI to dc's, when dc is above 96 DPI and
// the font is a bitmap font; otherwise (or when none can be made) an empty
// handle, and the font stays as it is.
FontHandle scalableFixedPitchFont(HDC dc, const LOGFONTA& requested, const TEXTMETRICA& metrics);
