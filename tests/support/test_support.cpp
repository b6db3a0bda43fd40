#include "test_support.h"

namespace testsupport {

QString RunDir() { return QStringLiteral(DUNSMARROW_RUN_DIR); }
QString SourceDir() { return QStringLiteral(DUNSMARROW_SOURCE_DIR); }
QString ResourcePath(const QString& name) { return RunDir() + QStringLiteral("/resources/") + name; }

} // namespace testsupport
