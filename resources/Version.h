// The program's version, written here once. talve-cli's --version, the
// About box, the version resource (talve.rc includes this file) and, through
// CMake, the project version, the manifest and the help page all take it
// from these numbers. The text users see is major, a dot, then the minor
// and patch digits ("1.49" for 1.4.9).
#pragma once

#define TALVE_VERSION_MAJOR 1
#define TALVE_VERSION_MINOR 4
#define TALVE_VERSION_PATCH 9

#define TALVE_VERSION_DIGITS_(major, minor, patch) #major "." #minor #patch
#define TALVE_VERSION_TEXT_(major, minor, patch) TALVE_VERSION_DIGITS_(major, minor, patch)
// "1.49"
#define TALVE_VERSION_TEXT TALVE_VERSION_TEXT_(TALVE_VERSION_MAJOR, TALVE_VERSION_MINOR, TALVE_VERSION_PATCH)
