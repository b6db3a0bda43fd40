// Not built: see units/unit_draws_itself.cpp. The greeting, a dialog, reaching into the map view
// above it, though both are in the user interface's library.
#include "dialogs/SplashWindow.h"
#include "foundation/clsSound.h"
#include "battleflow/Battle.h"
#include "mapview/BattleSounds.h" // upward
