// The main window's connection to the program's help. Requests go to
// WinHelp with the help file "TALVE.HLP" when that can be shown here; where
// WinHelp or the file is missing (current systems no longer ship WinHelp),
// or WinHelp refuses the request, the help page "TALVE.HTM" beside the
// program is opened in the user's browser instead, so that help always shows.
#pragma once

#include <windows.h>

#include <cstdint>

class Window;

// Topic numbers of the help file.
constexpr int32_t kContentsTopic = 2;     // contents and index
constexpr int32_t kDescriptionTopic = 5;  // the description popup (Info > Description)

inline constexpr char kHelpFile[] = "TALVE.HLP";
inline constexpr char kHelpPage[] = "TALVE.HTM";

// The process-wide topic of the help file's contents: 0 until the main
// window sets it (to kContentsTopic) when it is constructed.
int32_t contentsTopic();
void setContentsTopic(int32_t topic);

class HelpClient {
public:
    // owner: the window whose handle owns every WinHelp call (may be null).
    explicit HelpClient(Window* owner) : owner(owner) {}
    // Closes WinHelp if this client started it.
    ~HelpClient();
    HelpClient(const HelpClient&) = delete;
    HelpClient& operator=(const HelpClient&) = delete;

    // Each request returns 1 when help was shown (by WinHelp or as the help
    // page) and 0 when neither could show it (a message box then says so).
    // Only a request that WinHelp took sets `started`; a failed one leaves
    // it as it was.

    // HELP_CONTEXTPOPUP with the topic; after success HELP_SETCONTENTS with
    // contentsTopic() when that is above 0.
    int showPopup(int32_t topic);
    // A negative topic becomes contentsTopic(); still negative: HELP_CONTENTS,
    // else HELP_CONTEXT with it; after success HELP_SETCONTENTS as above.
    int showTopic(int32_t topic);
    // HELP_PARTIALKEY with the key (none counts as ""): the empty key opens
    // WinHelp's search dialog.
    int searchKeyword(const char* key);
    // HELP_QUIT when this client started WinHelp; then `started` is 0.
    // Nothing at all otherwise (no WinHelp call).
    void closeHelp();

    Window* owner;         // the main window
    int16_t started = 0;   // WinHelp was opened by this client and not closed since

private:
    HWND ownerHandle() const;
    // One WinHelp request when WinHelp can show the file; false when it
    // cannot or refused.
    bool callWinHelp(UINT command, ULONG_PTR data);
    // The help page, or a message box when that cannot be opened either.
    int showPage();
    void setContents();
};
