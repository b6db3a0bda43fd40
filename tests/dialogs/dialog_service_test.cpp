// The dialog services: a run without a player takes the defaults and prints the text; a test's
// recording service answers as it is told and remembers what it was shown and asked.
#include "dialogs/DialogService.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace {


TEST(DialogService, NonInteractiveRunPrintsAndTakesTheDefault)
{
    ASSERT_TRUE(StandardDialogService::NonInteractive()); // the test main sets it
    for (const bool defaultAnswer : {true, false}) {
        StandardDialogService dialogs;
        testing::internal::CaptureStderr();
        EXPECT_EQ(dialogs.AskYesNo(QStringLiteral("Really?"), defaultAnswer, nullptr), defaultAnswer);
        dialogs.ShowMessage(QStringLiteral("Error opening game database."), nullptr);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("Really?"), std::string::npos);
        EXPECT_NE(printed.find("Error opening game database.\n"), std::string::npos);
    }
}

TEST(DialogService, ARecordingServiceAnswersAsToldAndRemembers)
{
    RecordingDialogService recording;
    DialogService& dialogs = recording;
    recording.answer = true;
    EXPECT_TRUE(dialogs.AskYesNo(QStringLiteral("Quit?"), false, nullptr));
    recording.answer = false;
    EXPECT_FALSE(dialogs.AskYesNo(QStringLiteral("Quit?"), true, nullptr));
    testing::internal::CaptureStderr();
    dialogs.ShowMessage(QStringLiteral("Sir!"), nullptr);
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty()) << "nothing printed";
    EXPECT_EQ(recording.questions, (std::vector<QString>{QStringLiteral("Quit?"), QStringLiteral("Quit?")}));
    EXPECT_EQ(recording.messages, std::vector<QString>{QStringLiteral("Sir!")});
}

} // namespace
