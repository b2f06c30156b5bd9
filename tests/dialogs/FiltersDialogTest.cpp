// The Filters dialog under Wine: it shows the list one filter a line, OK
// stores what was typed, a bad filter is named in a box and keeps the dialog
// open, Cancel changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/FiltersDialog.h"
#include "resources/CommandIds.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

using dialogtest::ModalDriver;
using dialogtest::post;

constexpr char kCaption[] = "Filters";

// Each call builds a fresh, equal value. Tests that must leave the list alone therefore compare
// their own list with a new sample() afterwards.
LineFilterSet sample() {
    LineFilterSet set;
    set.filters.push_back({FilterKind::Ignore, true, kFilterBoth, "^\\d\\d:\\d\\d", ""});
    // The second filter is switched off and covers one side only, so the listing needs both an
    // "off " prefix and a "-right" suffix. The first is on for both sides and shows as plain
    // "ignore:".
    set.filters.push_back({FilterKind::Substitute, false, kFilterRight, "0x[0-9a-f]+", "0x"});
    return set;
}

TEST(FiltersDialog, ShowsTheListAndOkStoresWhatWasTyped) {
    dialogtest::OwnerWindow owner;
    LineFilterSet filters = sample();
    std::string shown;
    // The driver has to exist before runModal, which returns only when the dialog has ended.
    // Everything done to the open dialog happens inside the callback.
    ModalDriver driver(kCaption, [&](HWND d) {
        shown = dialogtest::text(d, kFiltersText);
        // Five lines give three filters: the "#" line and the empty one are skipped.
        // "id=(\d+)=>id" splits at "=>", not at the first "=", which leaves "id" as the
        // replacement. The bare "^DEBUG" shows that a line needs no kind in front of its pattern.
        SetDlgItemTextA(d, kFiltersText,
                        "# timestamps\r\nignore: ^\\[[0-9:.]+\\]\r\n\r\nsubstitute-left: id=(\\d+)=>id\r\n^DEBUG\r\n");
        post(d, IDOK);
    });
    FiltersDialog dialog(&owner, &filters, false);
    EXPECT_EQ(1, dialog.runModal());
    ASSERT_TRUE(driver.ran());
    EXPECT_EQ("ignore: ^\\d\\d:\\d\\d\r\noff substitute-right: 0x[0-9a-f]+=>0x\r\n", shown);
    ASSERT_EQ(3u, filters.filters.size());
    EXPECT_EQ(FilterKind::Ignore, filters.filters[0].kind);
    EXPECT_EQ("^\\[[0-9:.]+\\]", filters.filters[0].pattern);
    EXPECT_EQ(kFilterLeft, filters.filters[1].sides);
    EXPECT_EQ("id", filters.filters[1].replacement);
    EXPECT_EQ("^DEBUG", filters.filters[2].pattern);
}

TEST(FiltersDialog, ABadFilterIsNamedAndTheDialogStays) {
    struct Case {
        const char* description;
        const char* typed;
        const char* expected;  // a part of the box's text
    };
    const Case cases[] = {
        {"invalid", "ignore: ok\r\nignore: (open", "Line 2: \"(open\" is not a valid regular expression"},
        {"matches every line", "a*", "Line 1: The line filter \"a*\" matches the empty string"},
        {"missing group", "\r\nsubstitute: (x)=>$2", "Line 2: The replacement \"$2\""},
        {"no arrow", "substitute: abc", "Line 1: The substitution"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        dialogtest::RecordingServices services;
        dialogtest::OwnerWindow owner;
        LineFilterSet filters = sample();
        bool stayed = false;
        ModalDriver driver(kCaption, [&](HWND d) {
            SetDlgItemTextA(d, kFiltersText, c.typed);
            // Sent, not posted: the OK handler has run to its end, message box included, before
            // the next line looks at the window.
            SendMessageA(d, WM_COMMAND, IDOK, 0);
            stayed = IsWindow(d) != FALSE;
            post(d, IDCANCEL);
        });
        FiltersDialog dialog(&owner, &filters, false);
        // Only the Cancel that followed ended it: OK kept it open.
        EXPECT_EQ(0, dialog.runModal());
        EXPECT_TRUE(stayed);
        ASSERT_EQ(1u, services.boxes.size());
        EXPECT_NE(std::string::npos, services.boxes[0].text.find(c.expected)) << services.boxes[0].text;
        EXPECT_EQ("Filters", services.boxes[0].caption);
        EXPECT_TRUE(filters == sample()) << "nothing stored";
    }
}

TEST(FiltersDialog, CancelChangesNothing) {
    dialogtest::OwnerWindow owner;
    LineFilterSet filters = sample();
    ModalDriver driver(kCaption, [&](HWND d) {
        // Emptying the field would drop both sample filters if it were stored, so even a partial
        // store shows up in the comparison.
        SetDlgItemTextA(d, kFiltersText, "");
        post(d, IDCANCEL);
    });
    FiltersDialog dialog(&owner, &filters, false);
    EXPECT_EQ(0, dialog.runModal());
    EXPECT_TRUE(filters == sample());
}

}  // namespace
