/*
 * Holds one image and paints it unscaled from the top-left corner. SetBackdrop swaps the image and
 * schedules a repaint, and paint errors are caught and logged by CatchAndLog.
 */
#include "dialogs/PictureCanvas.h"

#include "dialogs/UnhandledException.h"

#include <QPainter>

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true); // the background is erased before the picture is drawn
}

void PictureCanvas::SetBackdrop(const QImage& picture)
{
    m_backdrop = picture;
    update();
}

void PictureCanvas::paintEvent(QPaintEvent*)
{
    CatchAndLog([this] {
        if (!m_backdrop.isNull()) {
            QPainter painter(this);
            painter.drawImage(QPoint(0, 0), m_backdrop);
        }
    });
}
