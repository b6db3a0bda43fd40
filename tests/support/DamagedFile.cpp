/*
 * Counts and damages whole pages of a database file on disk, using kPageSize, and finds the page
 * where a table or index begins.
 */
#include "support/DamagedFile.h"

#include <QFile>

namespace testsupport {

int PageCount(const QString& path)
{
    // Integer division drops a partial page at the end; a missing file has size 0 and so 0 pages.
    return static_cast<int>(QFile(path).size() / kPageSize);
}

bool DamagePage(const QString& path, int page)
{
    if (page < 1 || page > PageCount(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // The middle of the page, counting pages from 1: page 2 gives 1 * 1024 + 512 = 1536.
    const qint64 at = static_cast<qint64>(page - 1) * kPageSize + kPageSize / 2;
    char byte = 0;
    if (!file.seek(at) || file.read(&byte, 1) != 1)
        return false;
    // XOR with a nonzero constant changes the byte whatever it held.
    byte = static_cast<char>(byte ^ 0x5a);
    return file.seek(at) && file.write(&byte, 1) == 1;
}

int RootPage(Database& database, const std::string& name)
{
    const auto row = database.SQLSelect("SELECT rootpage FROM sqlite_master WHERE name = ?1", {name});
    // 0 when the query failed or no object has that name.
    return row && !row->AtEnd() ? row->IdxField(0).IntegerValue() : 0;
}

} // namespace testsupport
