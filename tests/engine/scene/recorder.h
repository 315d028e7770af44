// A behaviour that writes every lifecycle call into a shared log, for order tests.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace test {

struct Recorder : engine::Cloneable<Recorder> {
    std::vector<std::string>* log = nullptr;
    std::string id = "r";

    void note(const std::string& what) {
        if (log) log->push_back(id + ":" + what);
    }
    void SetData() { note("SetData"); }

private:
    void on_create() override { note("create"); }
    void on_show() override { note("show"); }
    void on_start() override { note("start"); }
    void on_frame() override { note("frame"); }
    void on_step() override { note("step"); }
    void on_hide() override { note("hide"); }
    void on_destroy() override { note("destroy"); }
};

}  // namespace test
