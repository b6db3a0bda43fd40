#pragma once
// What the game's small windows (status, preferences, splash screen, about box) share: a fixed
// size, controls laid out from a table of window coordinates and found by name, the game's
// fonts, and the rule that Escape closes none of them: each window closes by its own buttons, or
// by its close box where it has one.

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QRect>

#include <initializer_list>

class PictureCanvas;
class QLabel;
class QPushButton;

// One control's place: its name and its rectangle in window coordinates (also for a control
// inside a group box, panel or rectangle).
struct ControlPlace {
    const char* name;
    QRect place;
};

class GameDialog : public QDialog {
public:
    // A window of that client size that cannot be resized, with its title-bar buttons given as
    // window hints (0 for none) or, for a frameless window, Qt::FramelessWindowHint.
    GameDialog(QWidget* parent, QSize size, Qt::WindowFlags titleBarButtons);

    // The control of that name among the window's own, or nullptr.
    QWidget* Control(const char* name) const;

protected:
    // Places every named control by the table; containers come before what they contain. A name
    // the window does not have is a fault of the window's code and throws std::logic_error.
    void PlaceControls(std::initializer_list<ControlPlace> table);
    // Paints the window's own background in that colour.
    void SetBackgroundColour(const QColor& colour);
    void keyPressEvent(QKeyEvent* event) override;
};

// "Courier", the monospaced font. Its size is in the same pixels as the windows' layouts, so that
// captions fit their controls whatever the screen's dots per inch.
QFont CourierFont(int pixelSize);
// The platform's interface fonts: "System" and the smaller "SmallSystem".
QFont SystemFont();
QFont SmallSystemFont();

// A canvas showing its backdrop picture.
PictureCanvas* MakeCanvas(QWidget* parent, const char* name, const QImage& backdrop);
// A push button that Return does not press unless it is made the window's default.
QPushButton* MakePushButton(QWidget* parent, const char* name, const QString& caption, const QFont& font);
// A static text in the given colour: not selectable, filled with its container's background.
QLabel* MakeStaticText(QWidget* parent, const char* name, const QString& text, const QFont& font,
                       const QColor& colour, bool wraps, Qt::Alignment alignment = Qt::AlignLeft);
