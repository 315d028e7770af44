// A folder nobody declared.
#include "game/missing/w.h"
#include "game/low/x.h"
