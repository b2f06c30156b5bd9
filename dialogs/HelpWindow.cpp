// The help page's text in a window of Talve's own.
#include "dialogs/HelpWindow.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Reads an HTML page, reduces it to plain text in one pass and shows that text in a read-only edit
// field filling a top-level window. show converts the file before it touches the window, so an
// unreadable file leaves a window already up unchanged. The handles are shared with the window
// procedure, which clears them on destruction so that the next show builds a new pair. They have
// no lock, so calls belong on the window's thread.
HWND theWindow = nullptr;
HWND theText = nullptr;
HFONT theFont = nullptr;

// Decodes UTF-8 (the page is UTF-8) into UTF-16, a bad byte as U+FFFD.
std::wstring widen(const std::string& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            // For example, the bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, which is U+00E9. A lead
            // byte whose sequence is cut off by the end of the text keeps the defaults above:
            // U+FFFD, one byte consumed.
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            n = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            n = 3;
        }
        out += static_cast<wchar_t>(cp <= 0xFFFF ? cp : 0xFFFD);
        i += n;
    }
    return out;
}

std::wstring entity(const std::string& name) {
    struct Entity {
        const char* name;
        const wchar_t* text;
    };
    static const Entity kEntities[] = {
        {"amp", L"&"},       {"lt", L"<"},       {"gt", L">"},       {"quot", L"\""},
        {"nbsp", L" "},      {"middot", L"\u00B7"}, {"rarr", L"\u2192"}, {"larr", L"\u2190"},
        {"uarr", L"\u2191"}, {"darr", L"\u2193"}, {"copy", L"\u00A9"}, {"ndash", L"\u2013"},
        {"mdash", L"\u2014"},
    };
    for (const Entity& e : kEntities)
        if (name == e.name) return e.text;
    return L"&" + widen(name) + L";";
}

}  // namespace

// Characters gather in run until a tag comes; flushRun cleans them and text() adds them to out, or
// to heading while a heading is open. Block tags only request a line break, which text() writes
// before the next text, so several requests in a row give one break.
std::wstring helpPageText(const std::string& html) {
    std::wstring out;
    std::wstring heading;  // the text of the heading being read
    int headingLevel = 0;
    bool skipping = false;  // inside head, script or style
    std::string href;       // target of the link being read
    bool pendingBreak = false;
    bool firstCell = true;
    auto text = [&](const std::wstring& t) {
        if (t.empty()) return;
        // The break goes to out even while a heading is being read, so it stands before the
        // heading once that is added.
        if (pendingBreak) {
            while (!out.empty() && out.back() == L' ') out.pop_back();
            if (!out.empty()) out += L"\r\n";
            pendingBreak = false;
        }
        (headingLevel ? heading : out) += t;
    };
    auto lineBreak = [&]() { pendingBreak = true; };
    size_t i = 0;
    std::string run;
    auto flushRun = [&]() {
        if (run.empty()) return;
        std::string collapsed;
        for (char c : run) {
            const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            if (blank) {
                // A run's leading blank is kept as one space, because the word before it may have
                // ended at a tag.
                if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
                else if (collapsed.empty()) collapsed += ' ';
            } else {
                collapsed += c;
            }
        }
        run.clear();
        if (skipping) return;
        // A blank at the start of a line shows nothing.
        if (collapsed == " " && (out.empty() || out.back() == L'\n' || pendingBreak)) return;
        std::wstring wide;
        for (size_t k = 0; k < collapsed.size();) {
            if (collapsed[k] == '&') {
                const size_t semi = collapsed.find(';', k);
                // A semicolon at most nine characters on ends an entity name; otherwise the
                // ampersand is plain text, as in R&D.
                if (semi != std::string::npos && semi - k < 10) {
                    wide += entity(collapsed.substr(k + 1, semi - k - 1));
                    k = semi + 1;
                    continue;
                }
            }
            // Searching from k + 1 copies a plain ampersand along with the text after it, so the
            // loop always advances. Cutting at an ASCII character never splits a UTF-8 sequence.
            const size_t next = collapsed.find('&', k + 1);
            wide += widen(collapsed.substr(k, next == std::string::npos ? std::string::npos : next - k));
            k = next == std::string::npos ? collapsed.size() : next;
        }
        text(wide);
    };
    while (i < html.size()) {
        if (html[i] != '<') {
            run += html[i++];
            continue;
        }
        // The text before a tag belongs to the state before it, so it is flushed first; otherwise
        // a closing style tag would end skipping and let the style's contents through.
        flushRun();
        const size_t end = html.find('>', i);
        if (end == std::string::npos) break;
        std::string tag = html.substr(i + 1, end - i - 1);
        i = end + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        if (closing) tag.erase(0, 1);
        // The name stops at the first character that is no letter or digit, so "br/" reads as br;
        // a comment or doctype gives an empty name, which matches nothing below.
        std::string name;
        for (char c : tag) {
            if (!std::isalnum(static_cast<unsigned char>(c))) break;
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name == "head" || name == "script" || name == "style") {
            skipping = !closing;
            continue;
        }
        if (skipping) continue;
        if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
            if (!closing) {
                lineBreak();
                // This line end and the pending one leave an empty line above the heading: a
                // paragraph "One" followed by an h2 "Two" gives One, an empty line, Two and ---.
                if (!out.empty()) out += L"\r\n";
                headingLevel = name[1] - '0';
                heading.clear();
            } else if (headingLevel) {
                const int level = headingLevel;
                // Cleared before text() runs, which would otherwise append the heading to itself
                // instead of to out.
                headingLevel = 0;
                while (!heading.empty() && heading.back() == L' ') heading.pop_back();
                text(heading);
                out += L"\r\n" + std::wstring(heading.size(), level == 1 ? L'=' : L'-');
                lineBreak();
            }
        } else if (name == "p" || name == "br" || name == "div" || name == "table" || name == "ul" ||
                   name == "ol" || name == "pre") {
            lineBreak();
            if (!closing && name == "p" && !out.empty()) out += L"\r\n";
        } else if (name == "li" && !closing) {
            lineBreak();
            text(L"- ");
        } else if (name == "tr" && !closing) {
            lineBreak();
            firstCell = true;
        } else if ((name == "td" || name == "th") && !closing) {
            if (!firstCell) text(L"  |  ");
            firstCell = false;
        } else if (name == "a") {
            if (!closing) {
                href.clear();
                // In a href="x.htm" the match is at 2, the target starts at 8 and its closing
                // quote is at 13, so 13 - 2 - 6 = 5 characters are taken.
                const size_t at = tag.find("href=\"");
                if (at != std::string::npos) {
                    const size_t close = tag.find('"', at + 6);
                    href = tag.substr(at + 6, close == std::string::npos ? std::string::npos : close - at - 6);
                }
            } else {
                // A link within the page needs no target: the headings are
                // in the text.
                if (!href.empty() && href[0] != '#') text(L" <" + widen(href) + L">");
                href.clear();
            }
        }
    }
    flushRun();
    return out;
}

namespace {

LRESULT CALLBACK helpProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // A size can arrive before the field exists, hence the test; show fits the field
            // itself once it is made.
            if (theText) MoveWindow(theText, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) DestroyWindow(hwnd);
            return 0;
        case WM_SETFOCUS:
            if (theText) SetFocus(theText);
            return 0;
        case WM_DESTROY:
            // Without this, show would take the dead handle for a live window and never make a new
            // one.
            theWindow = nullptr;
            theText = nullptr;
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

HWND HelpWindow::current() { return theWindow; }

bool HelpWindow::show(HWND owner, const std::string& pagePath) {
    std::ifstream file(pagePath, std::ios::binary);
    if (!file) return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::wstring shown = helpPageText(bytes.str());
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // The class outlives the window and its name cannot be registered twice, so success is
    // remembered; after a failure the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = helpProcedure;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"Talve_Help";
        registered = RegisterClassW(&wc) != 0;
        if (!registered) return false;
    }
    // A window already up is reused and keeps the owner it was made with; owner is used only when
    // a new one is created.
    if (theWindow == nullptr) {
        theWindow = CreateWindowExW(0, L"Talve_Help", L"Talve Help", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                    720, 560, owner, nullptr, instance, nullptr);
        if (theWindow == nullptr) return false;
        theText = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                                  0, 0, 10, 10, theWindow, nullptr, instance, nullptr);
        if (theFont == nullptr) {
            NONCLIENTMETRICSW metrics{};
            metrics.cbSize = sizeof metrics;
            if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
                theFont = CreateFontIndirectW(&metrics.lfMessageFont);
        }
        if (theText && theFont) SendMessageW(theText, WM_SETFONT, reinterpret_cast<WPARAM>(theFont), TRUE);
        RECT client{};
        GetClientRect(theWindow, &client);
        if (theText) MoveWindow(theText, 0, 0, client.right, client.bottom, FALSE);
    }
    if (theText) SetWindowTextW(theText, shown.c_str());
    ShowWindow(theWindow, SW_SHOWNORMAL);
    SetForegroundWindow(theWindow);
    return theText != nullptr;
}
