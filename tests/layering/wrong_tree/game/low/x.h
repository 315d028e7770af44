// A low folder reaching up.
#include <vector>

#include "game/high/y.h"
