#pragma once
// Pictures of the resources folder, each loaded once by name and kept for the rest of the run.
// Safe to call from any thread.

#include <QImage>
#include <QString>

// A null QImage when the file is missing or unreadable.
QImage LoadPicture(const QString& fileName);
// The picture in ARGB32 with the mask's grey as transparency: black opaque, white transparent,
// grey g gives alpha 255 - g. Without the mask the picture is opaque; null without the picture.
QImage LoadPictureWithMask(const QString& fileName, const QString& maskName);
// The picture in ARGB32 with the mask's grey as transparency, as above; opaque without a mask.
QImage ApplyMask(const QImage& picture, const QImage& mask);
// Forgets every loaded picture (tests that write pictures of their own).
void ClearPictureCache();
