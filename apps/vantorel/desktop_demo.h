// apps/vantorel: the desktop demo screen that proves the stack: a joystick-steered player
// square, thousands of drifting triggers that flash white when touched, a Chinese label and
// a button that raises a toast and plays a sound.
#pragma once

#include <string>

namespace demo {

struct DesktopDemoOptions {
    int drifters = 2000;
    int changing_texts = 0;  // labels whose text changes every frame (text cache load)
    std::string renderer = "auto";
    std::string screenshot;
    long frames = 0;
    bool pace = true;
    bool report_frame_times = false;
};

// Returns the process exit status; prints one line and returns 1 without a display, or 3 when
// the screenshot asked for could not be saved.
int run_desktop_demo(const DesktopDemoOptions& options);

}  // namespace demo
