// engine/ui: the backend-free UI model.
// Purpose: widgets as behaviours under a Canvas laid out on a 1080 x 1920 portrait reference
// (the backend scales it to the window), and the UiSystem that turns pointer events and typing
// into presses, clicks and edits. Tests drive the same widgets a player does.
// Dependencies: engine/scene (entities, input), engine/render (Listeners), engine/core (UTF-8).
// No drawing here.
// Limitations: axis-aligned rects without anchors, rotation or scale; no scrolling, drag or
// caret; one focused input field at a time. See docs/ui.md.
#pragma once

#include "engine/ui/fit_text.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
