// The engine reaching into the game.
#include "game/low/x.h"
