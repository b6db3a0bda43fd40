#pragma once
// The application's debug switch: while it is off (the default) the debug log writes nothing.

namespace App {

bool Debug();
void SetDebug(bool on);

} // namespace App
