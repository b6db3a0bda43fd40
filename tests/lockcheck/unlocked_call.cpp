// Not built: scripts/lockcheck.sh compiles each file here with Clang's thread-safety analysis and
// expects it to FAIL with an error on the line marked "unlocked" (one per file: after the first
// error Clang checks no further functions).
//
// A simulation step with no lock at all.
#include "engine/Battlefield.h"

void StepWithoutTheLock(Battlefield& map)
{
    map.Steps().Step1ReactTo(); // unlocked
}
