#pragma once
// The window tests' runnable folder is the one every test folder shares.
#include "support/GameFolder.h"
