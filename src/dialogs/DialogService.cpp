/*
 * StandardDialogService reads the environment on every call, so each box either appears on screen
 * or is written to standard error. RecordingDialogService shows nothing at all: it only records
 * what it was given.
 */
#include "dialogs/DialogService.h"

#include <QDialog>
#include <QMessageBox>
#include <QtGlobal>
#include <cstdio>

namespace {

void PrintToStandardError(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The text is printed as UTF-8 with a newline, and the flush makes it appear at once even when
    // standard error is buffered.
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace

bool StandardDialogService::NonInteractive()
{
    // Only the exact bytes "1" count. An unset variable, "true" or "yes" all leave the run
    // interactive.
    return qgetenv("DUNSMARROW_NONINTERACTIVE") == "1";
}

void StandardDialogService::ShowMessage(const QString& text, QWidget* parent)
{
    if (NonInteractive()) {
        PrintToStandardError(text);
        return;
    }
    // A plain box: no title, no icon, one OK button.
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool StandardDialogService::AskYesNo(const QString& text, bool defaultAnswer, QWidget* parent)
{
    if (NonInteractive()) {
        // The default answer is appended so that the log shows which answer the run took.
        PrintToStandardError(text + (defaultAnswer ? QStringLiteral(" Yes") : QStringLiteral(" No")));
        return defaultAnswer;
    }
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(defaultAnswer ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void DialogService::RunModal(QDialog& window)
{
    window.exec();
}

void StandardDialogService::RunModal(QDialog& window)
{
    if (NonInteractive()) {
        // Only the title is printed. The window is never executed, so its state stays as it was
        // built.
        PrintToStandardError(window.windowTitle());
        return;
    }
    DialogService::RunModal(window);
}

void RecordingDialogService::RunModal(QDialog& window)
{
    // The title is recorded even when no onWindow is set.
    windows.push_back(window.windowTitle());
    if (onWindow) {
        onWindow(window);
    }
}
