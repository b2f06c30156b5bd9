// The colours the views paint with: the light scheme (the user's six colours
// and the system's colours for bands and frames) or the dark one, chosen in
// the settings ("Theme") or following the system's app theme.
#pragma once

#include <windows.h>

#include <cstdint>

class Settings;

// Values of the "Theme" setting.
enum ThemeChoice : int32_t {
    kThemeFollowSystem = 0,  // the system's AppsUseLightTheme decides
    kThemeLight = 1,
    kThemeDark = 2,
};

struct ColourScheme {
    bool dark = false;
    COLORREF normalForeground = 0, normalBackground = 0;
    COLORREF differenceForeground = 0, differenceBackground = 0;
    COLORREF inlineForeground = 0, inlineBackground = 0;
    COLORREF editedBackground = 0;

    // A system colour (COLOR_BTNFACE, COLOR_BTNTEXT, ...) as the scheme
    // paints it: the system's own in the light scheme.
    COLORREF sys(int index) const;

    // The scheme the settings ask for now.
    static ColourScheme of(const Settings& settings);
    // Whether the settings' choice comes out dark (following the system:
    // AppsUseLightTheme is 0).
    static bool isDark(const Settings& settings);
    // The system's app theme: true when apps are asked to be dark. False
    // where the system has no such setting.
    static bool systemPrefersDark();
    // Asks the system to draw the window's title bar dark or light (where it
    // can; nothing elsewhere).
    static void applyToFrame(HWND window, bool dark);
};
