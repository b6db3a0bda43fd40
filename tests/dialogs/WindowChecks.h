#pragma once
// What the tests of the game's small windows share: each control's place in window coordinates,
// the pictures of the shipped resources, and the dialog service answered by the test.

#include "dialogs/DialogService.h"
#include "dialogs/GameDialog.h"
#include "platform/GameFiles.h"
#include "support/TempDatabase.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace dialogtest {

struct Place {
    const char* name;
    QRect rect; // window coordinates
};

// Every control of the table stands at its place, whatever container holds it.
inline void ExpectPlaces(const GameDialog& window, std::initializer_list<Place> table)
{
    for (const Place& entry : table) {
        const QWidget* control = window.Control(entry.name);
        ASSERT_NE(control, nullptr) << entry.name;
        const QPoint origin = control->mapTo(&window, QPoint(0, 0));
        EXPECT_EQ(QRect(origin, control->size()), entry.rect) << entry.name;
    }
}

// The next control that the Tab key reaches after `from`.
inline QWidget* NextTabStop(QWidget* from)
{
    QWidget* next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus)) {
        next = next->nextInFocusChain();
    }
    return next;
}

// The files of the build's runnable folder, with the shipped pictures. (A window made with
// files of its own, GameFiles(), has no pictures: the tests' folder has none.)
class ShippedPictures {
public:
    GameFiles& Files() const { return *m_files; }
    const std::shared_ptr<GameFiles>& Shared() const { return m_files; }
    // A status ball through its mask.
    QImage Ball(const char* file) const
    {
        return m_files->LoadPictureWithMask(QString::fromLatin1(file), QStringLiteral("ballmask.png"));
    }

private:
    std::shared_ptr<GameFiles> m_files = std::make_shared<GameFiles>(testsupport::RunDir());
};

// A dialog service answered by the test, for the windows it is handed to: each modal window is
// handed to onWindow instead of being shown.
class ScriptedWindows {
public:
    explicit ScriptedWindows(std::function<void(QDialog&)> onWindow = {}) { m_service.onWindow = std::move(onWindow); }

    DialogService& Service() { return m_service; }
    const std::vector<QString>& Shown() const { return m_service.windows; }

private:
    RecordingDialogService m_service;
};

// A game database of the test's own holding the settings tables (and any rows given).
class SettingsDatabase {
public:
    explicit SettingsDatabase(const std::string& rows = {})
        : m_database(testsupport::TempDatabase::SavedGamesLayout::Current, rows)
    {
        EXPECT_TRUE(m_database.Valid()) << m_database.Failure();
        EXPECT_TRUE(m_database.OpenAsGameDatabase());
    }

    // Every GeneralPreferences row as "promptbeforeexit,showsplashscreen", joined by " | ".
    std::string PreferenceRows() const
    {
        std::string rows;
        const auto database = m_database.Open();
        auto records = database->SQLSelect("SELECT promptbeforeexit, showsplashscreen FROM GeneralPreferences");
        while (records && !records->AtEnd()) {
            rows += (rows.empty() ? "" : " | ") + records->IdxField(0).StringValue() + "," +
                    records->IdxField(1).StringValue();
            records->MoveNext();
        }
        return rows;
    }

private:
    testsupport::TempDatabase m_database;
};

} // namespace dialogtest
