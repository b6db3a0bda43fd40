#pragma once
// A small canvas that only shows its backdrop picture at the picture's own size, from its
// upper-left corner, over the window's background (status lamp, flags, artillery icon).

#include <QImage>
#include <QWidget>

class PictureCanvas : public QWidget {
public:
    explicit PictureCanvas(QWidget* parent = nullptr);

    void SetBackdrop(const QImage& picture);
    const QImage& Backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_backdrop;
};
