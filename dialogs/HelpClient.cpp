// Help requests through WinHelp, with the help page as the fallback.
#include "dialogs/HelpClient.h"

#include "framework/Window.h"
#include "dialogs/DialogServices.h"

namespace {
// Sends help requests to WinHelp and falls back to a help page. Each public request goes through
// callWinHelp, and a false result leads to showPage. Success sets started, which makes closeHelp,
// also run by the destructor, send HELP_QUIT. The contents topic is shared by all clients in the
// process.
int32_t theContentsTopic = 0;
}  // namespace

int32_t contentsTopic() { return theContentsTopic; }
void setContentsTopic(int32_t topic) { theContentsTopic = topic; }

HelpClient::~HelpClient() { closeHelp(); }

HWND HelpClient::ownerHandle() const { return owner ? owner->windowHandle() : nullptr; }

bool HelpClient::callWinHelp(UINT command, ULONG_PTR data) {
    DialogServices& services = dialogServices();
    // WinHelp asked for a file it cannot find puts up its own question box;
    // a file that is not there goes straight to the page.
    if (!services.helpFileAvailable(kHelpFile)) return false;
    return services.winHelp(ownerHandle(), kHelpFile, command, data) != FALSE;
}

// The result is dropped because help is already showing, so a failure here does not change what
// the request returns.
void HelpClient::setContents() {
    if (theContentsTopic > 0)
        (void)dialogServices().winHelp(ownerHandle(), kHelpFile, HELP_SETCONTENTS,
                                       static_cast<ULONG_PTR>(theContentsTopic));
}

int HelpClient::showPage() {
    DialogServices& services = dialogServices();
    std::string failure;
    if (services.openHelpPage(ownerHandle(), kHelpPage, failure)) return 1;
    // No browser took it: the page's text in a window of Talve's own.
    if (services.showHelpWindow(ownerHandle(), kHelpPage)) return 1;
    const std::string text = "The help page cannot be opened:\n\n" + failure;
    services.messageBox(ownerHandle(), text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int HelpClient::showPopup(int32_t topic) {
    if (!callWinHelp(HELP_CONTEXTPOPUP, static_cast<ULONG_PTR>(topic))) return showPage();
    started = 1;
    setContents();
    return 1;
}

int HelpClient::showTopic(int32_t topic) {
    // With a contents topic of 2, a request for -1 becomes HELP_CONTEXT with 2.
    if (topic < 0) topic = theContentsTopic;
    const bool shown = topic < 0 ? callWinHelp(HELP_CONTENTS, 0)
                                 : callWinHelp(HELP_CONTEXT, static_cast<ULONG_PTR>(topic));
    if (!shown) return showPage();
    started = 1;
    setContents();
    return 1;
}

int HelpClient::searchKeyword(const char* key) {
    if (!callWinHelp(HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(key ? key : ""))) return showPage();
    started = 1;
    return 1;
}

void HelpClient::closeHelp() {
    // Makes a second call harmless, such as the destructor's after an explicit close.
    if (!started) return;
    (void)dialogServices().winHelp(ownerHandle(), kHelpFile, HELP_QUIT, 0);
    started = 0;
}
