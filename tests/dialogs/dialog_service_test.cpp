// The dialog service: a run without a player takes the defaults and prints the text; a test can
// put its own service in place and get the standard one back.
#include "dialogs/DialogService.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace {


TEST(DialogService, NonInteractiveRunPrintsAndTakesTheDefault)
{
    ASSERT_TRUE(StandardDialogService::NonInteractive()); // the test main sets it
    for (const bool defaultAnswer : {true, false}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(AskYesNo(QStringLiteral("Really?"), defaultAnswer), defaultAnswer);
        ShowMessage(QStringLiteral("Error opening game database."));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("Really?"), std::string::npos);
        EXPECT_NE(printed.find("Error opening game database.\n"), std::string::npos);
    }
}

TEST(DialogService, AnInstalledServiceAnswersUntilReplaced)
{
    auto recording = std::make_shared<RecordingDialogService>();
    SetDialogService(recording);
    recording->answer = true;
    EXPECT_TRUE(AskYesNo(QStringLiteral("Quit?"), false));
    recording->answer = false;
    EXPECT_FALSE(AskYesNo(QStringLiteral("Quit?"), true));
    ShowMessage(QStringLiteral("Sir!"));
    EXPECT_EQ(recording->questions.size(), 2u);
    ASSERT_EQ(recording->messages.size(), 1u);
    EXPECT_EQ(recording->messages[0], QStringLiteral("Sir!"));

    EXPECT_EQ(SetDialogService(nullptr), recording);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(AskYesNo(QStringLiteral("Back to the standard service?"), true));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(recording->questions.size(), 2u);
}

} // namespace
