#pragma once
// Every message box and modal yes/no question of the game goes through one service, so that tests
// can answer them and a run without a player never blocks on a window.
//
// The program makes the standard service at start-up and hands it to the main window, which lends
// it to the windows it opens (the application object and the main window share it). The standard
// service shows real message boxes, except when the environment variable
// DUNSMARROW_NONINTERACTIVE is "1": then it prints the text to standard error and takes the
// question's default answer. Tests hand in a service of their own (RecordingDialogService).

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

class DialogService {
public:
    virtual ~DialogService() = default;

    // A plain message with an OK button; returns when the player has closed it.
    virtual void ShowMessage(const QString& text, QWidget* parent) = 0;
    // A question with Yes and No buttons and the question icon; true for Yes. A run without a
    // player takes defaultAnswer.
    virtual bool AskYesNo(const QString& text, bool defaultAnswer, QWidget* parent) = 0;
    // Shows one of the game's own windows (status, preferences, splash, about) modally and
    // returns once it has closed. A run without a player does not show it: the window is left
    // as its buttons have not been pressed, which for every such window means nothing changes.
    virtual void RunModal(QDialog& window);
};

// Message boxes on screen, or standard error when DUNSMARROW_NONINTERACTIVE=1.
class StandardDialogService : public DialogService {
public:
    void ShowMessage(const QString& text, QWidget* parent) override;
    bool AskYesNo(const QString& text, bool defaultAnswer, QWidget* parent) override;
    void RunModal(QDialog& window) override;

    // Whether this run has no player to answer (DUNSMARROW_NONINTERACTIVE=1).
    static bool NonInteractive();
};

// Answers every question with a set answer and remembers what it was shown and asked: for tests
// and scripted runs.
class RecordingDialogService : public DialogService {
public:
    void ShowMessage(const QString& text, QWidget*) override { messages.push_back(text); }
    bool AskYesNo(const QString& text, bool, QWidget*) override
    {
        questions.push_back(text);
        return answer;
    }

    // Records the window's title and hands the window to onWindow, which may press its
    // buttons; the window is never shown modally.
    void RunModal(QDialog& window) override;

    std::vector<QString> messages;
    std::vector<QString> questions;
    std::vector<QString> windows;
    bool answer = false;
    std::function<void(QDialog&)> onWindow;
};
