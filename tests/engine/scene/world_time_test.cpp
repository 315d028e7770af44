// What a behaviour reads of the frame's and the step's time, whichever phase it asks in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace {

using Log = std::vector<std::string>;

std::string fmt(const char* phase, float frame, float step) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %.3f %.3f", phase, static_cast<double>(frame),
                  static_cast<double>(step));
    return buf;
}

// Logs "<phase> <frame_delta> <step_delta>" from every frame and physics step.
struct Clockwatcher : engine::Cloneable<Clockwatcher> {
    Log* log = nullptr;
    void note(const char* phase) {
        log->push_back(fmt(phase, world().frame_delta().value, world().step_delta().value));
    }
    void on_frame() override { note("frame"); }
    void on_step() override { note("step"); }
};

TEST(WorldTime, FrameDeltaIsTheFramesScaledTimeInEveryPhaseAndStepDeltaTheFixedStep) {
    struct Case {
        const char* what;
        float scale;
        std::vector<float> frames;  // real seconds
        Log log;
    };
    const Case cases[] = {
        // What a frame leaves over adds to the next: half a step, 1.5, then 2.5 steps.
        {"steps in some frames and not others",
         1.0f,
         {0.01f, 0.02f, 0.04f},
         {"frame 0.010 0.020", "frame 0.020 0.020", "step 0.020 0.020", "frame 0.040 0.020",
          "step 0.040 0.020", "step 0.040 0.020"}},
        {"half speed",
         0.5f,
         {0.04f, 0.04f},
         {"frame 0.020 0.020", "step 0.020 0.020", "frame 0.020 0.020", "step 0.020 0.020"}},
        {"double speed",
         2.0f,
         {0.02f},
         {"frame 0.040 0.020", "step 0.040 0.020", "step 0.040 0.020"}},
        {"paused", 0.0f, {0.02f, 1.0f}, {"frame 0.000 0.020", "frame 0.000 0.020"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World w(1);
        Log log;
        w.create().add<Clockwatcher>().log = &log;
        w.set_time_scale(c.scale);
        for (float dt : c.frames) w.frame(engine::RealSeconds{dt});
        EXPECT_EQ(log, c.log);
        // Between frames both still read as in the last frame.
        EXPECT_EQ(fmt("after", w.frame_delta().value, w.step_delta().value),
                  fmt("after", c.frames.back() * c.scale, engine::kFixedStep));
    }
}

}  // namespace
