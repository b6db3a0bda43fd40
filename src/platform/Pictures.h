#pragma once
// Pictures of the resources folder, each loaded once by name and kept for the rest of the run
// (or until forgotten). Safe to call from any thread; two threads may read different pictures
// at once.

#include <QImage>
#include <QString>
#include <QStringList>

// A null QImage when the file is missing or unreadable.
QImage LoadPicture(const QString& fileName);
// Starts reading the pictures not loaded yet, one after another on a thread of their own, and
// returns at once: a later LoadPicture of one of them waits for its reading instead of reading
// the file again.
void PreloadPictures(const QStringList& fileNames);
// Waits until the pictures read ahead are read. The application calls it as it closes: Qt's
// picture readers must not outlive Qt's application object.
void FinishReadingAhead();
// The picture in ARGB32 with the mask's grey as transparency: black opaque, white transparent,
// grey g gives alpha 255 - g. Without the mask the picture is opaque; null without the picture.
QImage LoadPictureWithMask(const QString& fileName, const QString& maskName);
// The picture in ARGB32 with the mask's grey as transparency, as above; opaque without a mask.
QImage ApplyMask(const QImage& picture, const QImage& mask);
// Lets go of the cache's copy of a picture no longer needed, and of the masked pictures made
// with it (a later load reads the file again); copies already handed out stay valid.
void ForgetPicture(const QString& fileName);
// Forgets every loaded picture (tests that write pictures of their own).
void ClearPictureCache();
