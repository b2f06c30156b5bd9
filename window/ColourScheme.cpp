// The light and dark colour schemes.
#include "window/ColourScheme.h"

#include "engine/Settings.h"

namespace {

// The dark scheme: light text on near-black panes, differences in dark
// amber with brighter inline stretches, edits in dark blue.
constexpr COLORREF kDarkText = RGB(0xD4, 0xD4, 0xD4);
constexpr COLORREF kDarkPane = RGB(0x1E, 0x1E, 0x1E);
constexpr COLORREF kDarkDifferenceText = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kDarkDifference = RGB(0x4B, 0x3F, 0x0F);
constexpr COLORREF kDarkInlineText = RGB(0xFF, 0xD8, 0x70);
constexpr COLORREF kDarkInline = RGB(0x7A, 0x5A, 0x00);
constexpr COLORREF kDarkEdited = RGB(0x1F, 0x3A, 0x5F);
constexpr COLORREF kDarkFace = RGB(0x2D, 0x2D, 0x30);
constexpr COLORREF kDarkFaceText = RGB(0xE0, 0xE0, 0xE0);
constexpr COLORREF kDarkHighlight = RGB(0x55, 0x55, 0x5A);
constexpr COLORREF kDarkShadow = RGB(0x14, 0x14, 0x14);
constexpr COLORREF kDarkInactive = RGB(0x33, 0x33, 0x37);

}  // namespace

// In the dark scheme only the indexes listed here are replaced. Any other index still gets the
// system's own colour, so painting with a further one needs a case here to turn dark.
COLORREF ColourScheme::sys(int index) const {
    if (!dark) return GetSysColor(index);
    switch (index) {
        case COLOR_BTNFACE: return kDarkFace;
        case COLOR_BTNTEXT:
        case COLOR_WINDOWTEXT:
        case COLOR_CAPTIONTEXT: return kDarkFaceText;
        case COLOR_BTNHIGHLIGHT: return kDarkHighlight;
        case COLOR_BTNSHADOW: return kDarkShadow;
        case COLOR_INACTIVECAPTION: return kDarkInactive;
        case COLOR_WINDOW: return kDarkPane;
        default: return GetSysColor(index);
    }
}

bool ColourScheme::systemPrefersDark() {
    // size goes in as the room in light, in bytes, and comes back as the size of the stored value.
    DWORD light = 1, size = sizeof light;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    const LONG status =
        RegQueryValueExA(key, "AppsUseLightTheme", nullptr, &type, reinterpret_cast<BYTE*>(&light), &size);
    RegCloseKey(key);
    // Only a DWORD of 0 means dark. A missing value or one of another type gives false, and the
    // light scheme.
    return status == ERROR_SUCCESS && type == REG_DWORD && light == 0;
}

// An explicit choice returns before the registry is read. Any other number, not just
// kThemeFollowSystem, follows the system.
bool ColourScheme::isDark(const Settings& settings) {
    if (settings.Theme == kThemeDark) return true;
    if (settings.Theme == kThemeLight) return false;
    return systemPrefersDark();
}

ColourScheme ColourScheme::of(const Settings& settings) {
    ColourScheme s;
    s.dark = isDark(settings);
    if (s.dark) {
        s.normalForeground = kDarkText;
        s.normalBackground = kDarkPane;
        s.differenceForeground = kDarkDifferenceText;
        s.differenceBackground = kDarkDifference;
        s.inlineForeground = kDarkInlineText;
        s.inlineBackground = kDarkInline;
        s.editedBackground = kDarkEdited;
        // The user's own colours in the settings are neither read nor changed here, so they are
        // back as soon as the scheme is light again.
        return s;
    }
    s.normalForeground = settings.NormForeground;
    s.normalBackground = settings.NormBackground;
    s.differenceForeground = settings.DiffForeground;
    s.differenceBackground = settings.DiffBackground;
    s.inlineForeground = settings.InlineForeground;
    s.inlineBackground = settings.InlineBackground;
    s.editedBackground = settings.EditedBackground;
    return s;
}

void ColourScheme::applyToFrame(HWND window, bool dark) {
    // DWMWA_USE_IMMERSIVE_DARK_MODE (20); the library is asked for by its
    // full path, and a system without it keeps its frame.
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    char path[MAX_PATH] = {};
    // The 16 bytes held back leave room for the 11 characters of the file name with its backslash
    // and for the closing zero. A return of 0 is a failure, and a return not below the limit means
    // that the path did not fit.
    const UINT n = GetSystemDirectoryA(path, MAX_PATH - 16);
    if (n == 0 || n >= MAX_PATH - 16) return;
    lstrcatA(path, "\\dwmapi.dll");
    HMODULE dwm = LoadLibraryA(path);
    if (dwm == nullptr) return;
    auto set = reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    // The attribute is read as a four-byte BOOL, so the bool parameter cannot be passed by its own
    // address.
    const BOOL on = dark ? TRUE : FALSE;
    if (set != nullptr) (void)set(window, 20, &on, sizeof on);
    FreeLibrary(dwm);
}
