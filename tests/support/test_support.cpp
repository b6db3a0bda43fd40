#include "test_support.h"

#include <QCryptographicHash>
#include <QFile>

namespace testsupport {

QString RunDir() { return QStringLiteral(DUNSMARROW_RUN_DIR); }
QString SourceDir() { return QStringLiteral(DUNSMARROW_SOURCE_DIR); }
QString ResourcePath(const QString& name) { return RunDir() + QStringLiteral("/resources/") + name; }

QByteArray FileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace testsupport
