#pragma once
// A quick reader for the kind of BMP the battlefield's large pictures are: 24 bits a pixel,
// uncompressed, rows stored bottom-up. It gives what Qt's own reader gives for such a file (the
// opaque 32-bit format, the same pixels and resolution) in a fraction of the time.

#include <QImage>
#include <QString>

// The picture, or a null QImage when the file is not such a BMP (another depth, compression,
// header or row order) or is cut short: the caller then reads it the ordinary way.
QImage ReadTrueColourBmp(const QString& path);
