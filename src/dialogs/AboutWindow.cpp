/*
 * Builds the about box and fills in its version line. The constructor gives the dialog its size
 * and window flags, makes the controls, and then calls Event_Open. Event_Open must come after
 * CreateControls, because it rewrites the "%1" placeholder in the label that CreateControls
 * creates. ShowModal builds a window for the current build and hands it to the dialog service.
 */
#include "dialogs/AboutWindow.h"

#include "dialogs/DialogService.h"
#include "dialogs/PictureCanvas.h"
#include "platform/GameFiles.h"

#include <QFrame>
#include <QLabel>

AppVersion AppVersion::Current()
{
    return {DUNSMARROW_VERSION_MAJOR, DUNSMARROW_VERSION_MINOR, DUNSMARROW_VERSION_PATCH,
            DUNSMARROW_VERSION_TWEAK};
}

QString AppVersion::Text() const
{
    // The four numbers come out in field order, with Bug and NonRelease in the brackets.
    return QStringLiteral("%1.%2 (%3/%4)").arg(Major).arg(Minor).arg(Bug).arg(NonRelease);
}

AboutWindow::AboutWindow(GameFiles& files, AppVersion version, QWidget* parent)
    : GameDialog(parent, QSize(600, 300), Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_version(version)
{
    setWindowTitle(QStringLiteral("About Dunsmarrow"));
    SetBackgroundColour(Qt::white);
    CreateControls(files);
    // Event_Open needs m_versionText, so it runs only once CreateControls has made it.
    Event_Open();
}

void AboutWindow::CreateControls(GameFiles& files)
{
    m_dunsmarrowIconCanvas = MakeCanvas(this, "DunsmarrowIconCanvas",
                                        files.LoadPictureWithMask(QStringLiteral("bothflags_128x128.bmp"),
                                                                  QStringLiteral("bothflags_128x128_mask.bmp")));
    m_dunsmarrowIconCanvas->setEnabled(false);

    m_dunsmarrowAsTextCanvas = MakeCanvas(this, "DunsmarrowAsTextCanvas",
                                          files.LoadPicture(QStringLiteral("dunsmarrowtext.png")));
    m_dunsmarrowAsTextCanvas->setEnabled(false);

    // The "%1" in this label is a placeholder that Event_Open replaces with the version text.
    m_versionText = MakeStaticText(this, "VersionText", QStringLiteral("Version %1"), SmallSystemFont(),
                                   QColor(0x42, 0x42, 0x42), false, Qt::AlignHCenter);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Separator1"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setLineWidth(1);

    // Each rectangle is x, y, width, height inside the 600×300 dialog. The entries are keyed by
    // the object names given above, so a renamed control must be renamed here as well.
    PlaceControls({
        {"DunsmarrowIconCanvas", {38, 60, 128, 128}},
        {"DunsmarrowAsTextCanvas", {220, 14, 260, 43}},
        {"VersionText", {280, 60, 141, 20}},
        {"Separator1", {20, 229, 560, 1}},
    });
}

void AboutWindow::ShowModal(GameFiles& files, DialogService& dialogs, QWidget* parent)
{
    // The window lives on the stack and is destroyed when ShowModal returns, which happens after
    // RunModal has finished with it.
    AboutWindow window(files, AppVersion::Current(), parent);
    dialogs.RunModal(window);
}

void AboutWindow::Event_Open()
{
    QString text = m_versionText->text();
    // QString::replace changes every "%1". A second call finds none left and leaves the label
    // unchanged.
    text.replace(QStringLiteral("%1"), m_version.Text());
    m_versionText->setText(text);
}
