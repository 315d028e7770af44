// engine/headless: the backend for tests and the simulator - no window, no network, no disk.
//
// Purpose: fakes of every platform service (engine/platform), each one recording what the
// game asked of it and answering as the test scripts it; HeadlessServices bundles one of
// each behind the Services context the game receives.
// Dependencies: engine/platform only (the runner also uses engine/scene).
// Limitations: main thread only, except RecordingLog. Asynchronous answers (HTTP replies, ad
// events) arrive only when the test or runner drains main_thread, never by themselves.
#pragma once

#include "engine/headless/fake_clock.h"
#include "engine/headless/fake_device.h"
#include "engine/headless/fake_http.h"
#include "engine/headless/fake_rewarded_ads.h"
#include "engine/headless/memory_files.h"
#include "engine/headless/memory_preferences.h"
#include "engine/headless/recording_log.h"
#include "engine/headless/recording_toasts.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/services.h"
#include "engine/platform/settings.h"

namespace engine {

// Owns the fakes; services() hands out references to them, so this object must outlive the
// game that uses them and cannot be moved.
struct HeadlessServices {
    explicit HeadlessServices(Settings s = {}, bool echo_log = false)
        : settings(std::move(s)), log(echo_log) {}
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;

    Services services() {
        return Services{settings, preferences, files, http, device,
                        clock,    toasts,      ads,   log,  main_thread};
    }

    Settings settings;
    MainThreadQueue main_thread;
    RecordingLog log;
    MemoryPreferences preferences;
    MemoryFiles files{log};
    FakeHttp http{main_thread, settings.http_timeouts};
    FakeDevice device;
    FakeClock clock;
    RecordingToasts toasts;
    FakeRewardedAds ads{main_thread};
};

}  // namespace engine
