/*
 * Gives the game's dialogs a fixed size, lookup of controls by object name and placement from
 * window coordinates. It also provides free helpers that build the named labels, canvases and
 * buttons that this lookup relies on. A window creates each control with a name, then passes one
 * table to PlaceControls, which finds each control by name and converts its rectangle into its
 * parent's coordinates. Escape is swallowed here, so closing is left to each window's buttons or
 * close box.
 */
#include "dialogs/GameDialog.h"

#include "dialogs/PictureCanvas.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>
#include <string>

GameDialog::GameDialog(QWidget* parent, QSize size, Qt::WindowFlags titleBarButtons)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint |
                          (titleBarButtons.testFlag(Qt::FramelessWindowHint) ? Qt::WindowFlags()
                                                                             : Qt::WindowTitleHint) |
                          titleBarButtons)
{
    setFixedSize(size);
    setSizeGripEnabled(false);
}

QWidget* GameDialog::Control(const char* name) const
{
    // findChild searches all descendants, not only direct children, so a control inside a page or
    // header strip is found too.
    return findChild<QWidget*>(QString::fromLatin1(name));
}

void GameDialog::PlaceControls(std::initializer_list<ControlPlace> table)
{
    for (const ControlPlace& entry : table) {
        QWidget* control = Control(entry.name);
        if (!control) {
            throw std::logic_error(std::string("The window has no control named ") + entry.name);
        }
        // The container's own place in window coordinates (it was placed before).
        QWidget* container = control->parentWidget();
        // The parent's offset is read at this point, so the parent must already be placed. In the
        // preferences window the general page sits at window (20,103), so a check box listed at
        // (44,122) ends up at (24,19) inside that page.
        const QPoint origin = container == this ? QPoint(0, 0) : container->mapTo(this, QPoint(0, 0));
        control->setGeometry(entry.place.translated(-origin));
    }
}

void GameDialog::SetBackgroundColour(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    // Without auto-fill, the palette colour set above is never painted.
    setAutoFillBackground(true);
}

void GameDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // no window of the game has a cancel key
        return;
    }
    QDialog::keyPressEvent(event);
}

QFont CourierFont(int pixelSize)
{
    // The TypeWriter hint lets font matching fall back to a monospaced family when no Courier font
    // is installed.
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

QFont SystemFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

QFont SmallSystemFont()
{
    return QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
}

QLabel* MakeStaticText(QWidget* parent, const char* name, const QString& text, const QFont& font,
                       const QColor& colour, bool wraps, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setWordWrap(wraps);
    label->setAlignment(alignment | (wraps ? Qt::AlignTop : Qt::AlignVCenter));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    return label;
}

PictureCanvas* MakeCanvas(QWidget* parent, const char* name, const QImage& backdrop)
{
    auto* canvas = new PictureCanvas(parent);
    canvas->setObjectName(QString::fromLatin1(name));
    canvas->SetBackdrop(backdrop);
    return canvas;
}

QPushButton* MakePushButton(QWidget* parent, const char* name, const QString& caption, const QFont& font)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(font);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
