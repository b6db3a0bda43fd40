#pragma once
// Ways to break a copy of the shipped game data, shared by the tests of the battle and of the
// program: each is one thing broken, and the text the player is told about it.

#include "platform/Database.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Breaks the database it is given; false (with the database's error set) when it could not.
using Breakage = std::function<bool(Database&)>;

Breakage Sql(const std::string& sql);
Breakage WithoutColumn(const std::string& table, const std::string& column);

struct UnplayableScenario {
    const char* name;
    Breakage breakage;
    // What the player is told, after "The battle could not be set up: ".
    const char* says;
};

// The shipped tables broken so that no battle can be set up from them.
const std::vector<UnplayableScenario>& UnplayableScenarios();

} // namespace testsupport
