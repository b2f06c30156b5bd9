// The font of the comparison and merge views. A new installation stores the
// bitmap face "Fixedsys" at height 0 as its font record: that record (or one
// without a face name) stands for the system's own scalable fixed-pitch face,
// which draws every script the fallback faces add and scales with the DPI.
#pragma once

#include <windows.h>

#include <string>

// Whether the record is the one a new installation stores: no face name, or
// "Fixedsys" at height 0 (the Font dialog always stores a height).
bool isDefaultViewFont(const LOGFONTA& stored);

// The first of Consolas, Courier New and the other scalable fixed-pitch
// faces that the system has (in that order of preference, then the first
// fixed-pitch outline face it lists); "Courier New" when it lists none.
// Looked up once per process.
std::string defaultFixedPitchFace(HDC dc);

// The request to create the view font from: the stored record as it is, or
// for the default record the default face at 10 points for dc's
// resolution, normal weight, any character set.
LOGFONTA viewFontRequest(HDC dc, const LOGFONTA& stored);
