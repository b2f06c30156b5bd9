// The About box: its five lines and the way it ends.
#include <gtest/gtest.h>

#include <string>

#include "resources/CommandIds.h"
#include "dialogs/AboutDialog.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

TEST(AboutDialog, ShowsTitleVersionAndDescriptionAndEndsOnlyWithOk) {
    dialogtest::OwnerWindow owner;
    std::string lines[5];
    dialogtest::ModalDriver driver("", [&](HWND d) {
        const int ids[5] = {kAboutTitle, kAboutVersion, kAboutLine3, kAboutLine4, kAboutLine5};
        for (int i = 0; i < 5; ++i) lines[i] = dialogtest::text(d, ids[i]);
        // Only Ok ends the box; Cancel (Esc) is not one of its commands, so
        // the box is still there to take the Ok that follows.
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        dialogtest::post(d, IDOK);
    });
    AboutDialog dialog(&owner);
    EXPECT_EQ(dialog.runModal(), 1);
    ASSERT_TRUE(driver.ran());
    EXPECT_EQ(lines[0], AboutDialog::kTitleLine);
    EXPECT_NE(lines[1].find("1.49"), std::string::npos) << lines[1];
    for (int i = 2; i < 5; ++i) EXPECT_EQ(lines[i], AboutDialog::kDescriptionLines[i - 2]);
}

}  // namespace
