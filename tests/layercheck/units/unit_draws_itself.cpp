// Not built: scripts/layercheck.sh checks this file as if it stood in src/units/ and expects it to
// be refused on each line marked "upward" (a unit reaching into the engine, the view and the
// window), and on no other line: its own folder and the ones below it are allowed.
#include "units/clsUnitObject.h"
#include "foundation/modLog.h"
#include "platform/Random.h"
#include "engine/Battlefield.h" // upward
#  include <mapview/MapCanvas.h> // upward
#include "mainwindow/MainWindow.h" // upward
#include "../mapview/Selection.h" // upward
#include <QImage>
#include <vector>
