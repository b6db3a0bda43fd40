// The status window: its layout, the report it shows for the roster and the clock's day, and
// Continue as the only way out.
#include "WindowChecks.h"

#include "battleflow/Battle.h"
#include "battleflow/BattleOutcome.h"
#include "battleflow/HeadlessScreen.h"
#include "dialogs/StatusWindow.h"
#include "engine/Battlefield.h"
#include "dialogs/PictureCanvas.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <mutex>

namespace {

using namespace dialogtest;

// The list's rows, joined by " | ".
std::string Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) {
        rows << list->item(i)->text();
    }
    return rows.join(QStringLiteral(" | ")).toStdString();
}

TEST(StatusWindow, OpensWithItsControlsInPlace)
{
    ShippedPictures pictures;
    StatusWindow window(pictures.Files());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dunsmarrow Status"));
    EXPECT_EQ(window.size(), QSize(600, 265));
    // The title bar has no close button, which goes with Continue being the only way out.
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
    ExpectPlaces(window, {{"DunsmarrowIconCanvas", {236, 87, 128, 128}},
                          {"StatusStaticText", {20, 20, 560, 56}},
                          {"ConfederateStatusCanvas", {20, 86, 18, 18}},
                          {"UnionStatusCanvas", {376, 87, 18, 18}},
                          {"ConfederateStaticText", {44, 85, 180, 20}},
                          {"UnionStaticText", {399, 86, 181, 20}},
                          {"ConfederateListbox", {20, 113, 204, 132}},
                          {"UnionListbox", {376, 113, 204, 132}},
                          {"ContinuePushButton", {236, 225, 128, 20}}});

    EXPECT_EQ(window.StatusStaticText()->text(), QStringLiteral("Status ..."));
    EXPECT_TRUE(window.StatusStaticText()->wordWrap());
    EXPECT_EQ(window.ConfederateStaticText()->text(), QStringLiteral("Confederate"));
    EXPECT_EQ(window.UnionStaticText()->text(), QStringLiteral("Union"));
    EXPECT_EQ(window.ContinuePushButton()->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(window.ContinuePushButton()->isDefault());
    EXPECT_FALSE(window.ContinuePushButton()->autoDefault());
    EXPECT_EQ(window.UnionListbox()->count(), 0);
    EXPECT_EQ(window.ConfederateListbox()->count(), 0);
    // The icon canvas is disabled, so it takes no clicks or focus.
    EXPECT_FALSE(window.DunsmarrowIconCanvas()->isEnabled());
    EXPECT_EQ(window.DunsmarrowIconCanvas()->Backdrop().size(), QSize(128, 128));
    // Before any report, both sides show the yellow ball.
    const QImage yellow = pictures.Ball("ballyellow_nomask.png");
    ASSERT_FALSE(yellow.isNull());
    EXPECT_EQ(window.UnionStatusCanvas()->Backdrop(), yellow);
    EXPECT_EQ(window.ConfederateStatusCanvas()->Backdrop(), yellow);
    EXPECT_EQ(window.StatusStaticText()->font().pixelSize(), 12);
    // Tab goes from the Union list straight to Continue.
    EXPECT_EQ(NextTabStop(window.UnionListbox()), window.ContinuePushButton());
}

TEST(StatusWindow, EachReportSetsBallsLabelsAndText)
{
    ShippedPictures pictures;
    const QImage green = pictures.Ball("ballgreen_nomask.png");
    const QImage red = pictures.Ball("ballred_nomask.png");
    const QImage yellow = pictures.Ball("ballyellow_nomask.png");
    ASSERT_FALSE(green.isNull());
    ASSERT_FALSE(red.isNull());
    StatusWindow window(pictures.Files());
    const struct {
        std::function<void(StatusWindow&)> show;
        QImage unionBall, confederateBall;
        const char* unionLabel;
        const char* confederateLabel;
        const char* textStart;
        const char* textEnd;
    } cases[] = {
        {[](StatusWindow& w) { w.ShowConfedrateVictory(1, true); }, red, green, "Union Defeat",
         "Confederate Victory", "After 1 day of fighting, the Army of Northern Virginia is winning the battle. ",
         "'s army is threatening Washington, DC causing a panic in the city."},
        {[](StatusWindow& w) { w.ShowUnionVictory(2, false); }, green, red, "Union Victory", "Confederate Defeat",
         "After 2 days of fighting, the Army of the Potomac is winning the battle. ",
         "'s army is winning a victory of tactics on the battlefield."},
        {[](StatusWindow& w) { w.ShowDraw(4, false); }, yellow, yellow, "Union Standoff", "Confederate Standoff",
         "After 4 days of fighting, neither side is winning the battle. ",
         "'s army must gain a tactical advantage, or destroy the Army of the Potomac."},
    };
    // One window serves every case, so each report must replace the balls, labels and text left by
    // the one before.
    for (const auto& c : cases) {
        c.show(window);
        EXPECT_EQ(window.UnionStatusCanvas()->Backdrop(), c.unionBall) << c.unionLabel;
        EXPECT_EQ(window.ConfederateStatusCanvas()->Backdrop(), c.confederateBall) << c.unionLabel;
        EXPECT_EQ(window.UnionStaticText()->text(), QString::fromLatin1(c.unionLabel));
        EXPECT_EQ(window.ConfederateStaticText()->text(), QString::fromLatin1(c.confederateLabel));
        const QString text = window.StatusStaticText()->text();
        // Only the start and the end of the text are checked; whatever lies between is left open.
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.textStart))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.textEnd))) << text.toStdString();
    }
}

// A battle on a small roster, judged through the window as both callers show it.
class StatusOfABattle : public ::testing::Test {
protected:
    std::shared_ptr<clsUnitObject> Add(int32_t side, int32_t men, double milesFromObjective)
    {
        // The unit is placed the given number of miles from the objective along heading 270, so
        // its distance from the objective is fixed by milesFromObjective.
        const modGIS::PolarCoordinate at = modGIS::CalculateEndpoint(
            {BattleOutcome::ObjectiveLatitude, BattleOutcome::ObjectiveLongitude}, 270, milesFromObjective);
        auto unit = std::make_shared<clsUnitObject>(&map, side, UnitType::Infantry, 2, at.Longitude, at.Latitude);
        unit->SetMen(men);
        // The roster is changed only while the battle mutex is held.
        BattleLock lock(map.BattleMutex());
        map.Roster().PushUnit(unit);
        return unit;
    }

    // Members are built in declaration order: the map needs the pictures, and the battle needs
    // both the map and the screen.
    ShippedPictures pictures;
    Battlefield map{pictures.Shared()};
    HeadlessScreen screen;
    Battle battle{map, screen};
};

TEST_F(StatusOfABattle, ShowsTheJudgementOfTheRosterOnTheClocksDay)
{
    auto unionUnit = Add(SideCode::Union, 1000, 2.0);
    auto confederateUnit = Add(SideCode::Confederate, 2000, 5.0);
    // Union 1000 men with 400 dead leaves 600 active; Confederate 2000 with 200 dead leaves 1800.
    unionUnit->SetDead(400);
    confederateUnit->SetDead(200);
    // The day count in the report comes from this clock date, giving "After 2 days".
    battle.SetGameDate(DateTime::FromFields(1863, 7, 2, 20, 0, 0));

    struct Seen {
        QString text, unionLabel;
        std::string unionRows, confederateRows;
        bool mutexFree = false;
    } seen;
    ScriptedWindows windows([&](QDialog& dialog) {
        auto& window = static_cast<StatusWindow&>(dialog);
        seen.text = window.StatusStaticText()->text();
        seen.unionLabel = window.UnionStaticText()->text();
        seen.unionRows = Rows(window.UnionListbox());
        seen.confederateRows = Rows(window.ConfederateListbox());
        // The battle mutex is never held while the report is on screen.
        seen.mutexFree = map.BattleMutex().try_lock();
        if (seen.mutexFree) {
            map.BattleMutex().unlock();
        }
        window.ContinuePushButton()->click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    });

    StatusWindow::ShowModal(battle, pictures.Files(), windows.Service(), nullptr);
    ASSERT_EQ(windows.Shown().size(), 1u);
    EXPECT_EQ(windows.Shown()[0], QStringLiteral("Dunsmarrow Status"));
    EXPECT_TRUE(seen.mutexFree);
    // Although the Union unit is closer to the objective, the Confederates are judged to be
    // winning with these losses.
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("After 2 days of fighting, the Army of Northern Virginia")))
        << seen.text.toStdString();
    EXPECT_EQ(seen.unionLabel, QStringLiteral("Union Defeat"));
    EXPECT_EQ(seen.unionRows, "Active: 600 | Casualties: 400 | Artillery: 0");
    EXPECT_EQ(seen.confederateRows, "Active: 1800 | Casualties: 200 | Artillery: 0");

    // Play goes on: the next report is computed afresh, three rows a side again.
    confederateUnit->SetDead(1600);
    StatusWindow::ShowModal(battle, pictures.Files(), windows.Service(), nullptr);
    EXPECT_EQ(seen.unionLabel, QStringLiteral("Union Victory"));
    EXPECT_EQ(seen.confederateRows, "Active: 200 | Casualties: 1800 | Artillery: 0");
    EXPECT_EQ(seen.unionRows, "Active: 600 | Casualties: 400 | Artillery: 0");
}

TEST(StatusWindow, OnlyContinueClosesIt)
{
    GameFiles files; // without pictures
    StatusWindow window(files);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.close();
    // close() sends a close event, which the window refuses.
    EXPECT_TRUE(window.isVisible()) << "the window manager's close is refused";
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "Escape does not close it";
    // Return does not press Continue, because Continue is neither the default button nor
    // auto-default.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible()) << "Continue is not the default button";
    QTest::mouseClick(window.ContinuePushButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

} // namespace
