// The game drawing by itself.
#include <SDL2/SDL.h>
