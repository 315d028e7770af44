// engine/render: the backend-free render model.
// Purpose: what to draw and where (sprites, trails, cameras, clip state), kept as plain data
// on behaviours so a backend (SDL later, headless now) reads it without walking the tree.
// Dependencies: engine/scene, engine/time, engine/core. No drawing and no assets here: sprite
// and clip ids are names resolved by content and the backend.
// Limitations: no rotation or scale blending between steps (only position), no sorting
// layers beyond one int per renderer.
#pragma once

#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/listeners.h"
#include "engine/render/render_registry.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
