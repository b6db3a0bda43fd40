#pragma once
// Real damage to a copy of a database file, for the tests of what the game does with it: one
// byte of one page flipped, as a bad sector or a torn copy leaves it. The file is enciphered
// page by page with a check of each page, so a flipped byte makes its whole page unreadable.

#include "platform/Database.h"

#include <QString>

#include <string>

namespace testsupport {

// The size of a page of game.data (the cipher's default).
constexpr int kPageSize = 1024;

// The pages of the file.
int PageCount(const QString& path);
// Flips one byte in the middle of the page (1 is the first page); false when the file has no
// such page or cannot be written.
bool DamagePage(const QString& path, int page);
// The first page of a table or index (its root): for a table of a few rows, its only page. 0 when
// there is none.
int RootPage(Database& database, const std::string& name);

} // namespace testsupport
