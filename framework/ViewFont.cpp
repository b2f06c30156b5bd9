// The default face of the views, looked up among the system's fonts.
#include "framework/ViewFont.h"

#include <cstring>
#include <vector>

namespace {

// Fixed-pitch outline faces in the order they are preferred.
const char* const kPreferredFaces[] = {
    "Consolas", "Courier New", "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
    "Cascadia Mono", "Lucida Console", "Courier",
};

struct FaceList {
    std::vector<std::string> names;
};

// Returning 1 keeps the enumeration going, so a rejected face is merely skipped.
int CALLBACK noteFixedFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data) {
    auto* list = reinterpret_cast<FaceList*>(data);
    // '@' faces are the vertical forms of CJK faces.
    if ((type & TRUETYPE_FONTTYPE) == 0 || lf->lfFaceName[0] == '@' || lf->lfCharSet == SYMBOL_CHARSET) return 1;
    if ((lf->lfPitchAndFamily & 0x03) != FIXED_PITCH) return 1;
    // With DEFAULT_CHARSET a face is reported once per character set it supports, so the same name
    // can arrive several times.
    for (const std::string& n : list->names)
        if (n == lf->lfFaceName) return 1;
    list->names.emplace_back(lf->lfFaceName);
    return 1;
}

}  // namespace

bool isDefaultViewFont(const LOGFONTA& stored) {
    if (stored.lfFaceName[0] == 0) return true;
    // Fixedsys with a nonzero height, say 12, counts as a chosen font, and viewFontRequest returns
    // it unchanged.
    return stored.lfHeight == 0 && std::strcmp(stored.lfFaceName, "Fixedsys") == 0;
}

std::string defaultFixedPitchFace(HDC dc) {
    static std::string chosen;
    // Empty means not looked up yet; later calls get the first answer whatever dc they pass.
    if (!chosen.empty()) return chosen;
    LOGFONTA all{};
    all.lfCharSet = DEFAULT_CHARSET;
    FaceList list;
    EnumFontFamiliesExA(dc, &all, noteFixedFace, reinterpret_cast<LPARAM>(&list), 0);
    for (const char* preferred : kPreferredFaces) {
        for (const std::string& n : list.names)
            if (n == preferred) return chosen = n;
    }
    chosen = list.names.empty() ? std::string("Courier New") : list.names.front();
    return chosen;
}

LOGFONTA viewFontRequest(HDC dc, const LOGFONTA& stored) {
    if (!isDefaultViewFont(stored)) return stored;
    LOGFONTA lf{};
    // A negative height asks for the character height, without internal leading. Ten points are
    // 10/72 inch: 96 DPI gives 13.3, rounded to -13, and 144 DPI gives -20.
    lf.lfHeight = -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    const std::string face = defaultFixedPitchFace(dc);
    // Copying at most LF_FACESIZE - 1 characters into the zeroed record keeps its last byte 0, so
    // the name stays terminated.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}
