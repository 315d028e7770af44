// engine/platform: the services the game uses to reach outside the simulation.
//
// Purpose: one context object, Services, hands every service to the game; nothing here is a
// global, so tests swap any of them for a fake (engine/headless) and two games could share
// a process.
// Dependencies: the C++ standard library, POSIX file calls (atomic_file), nlohmann_json
// (preference and settings files). No SDL, no game code.
// Limitations: main thread only, except MainThreadQueue::post and Log, which any thread may
// call. Services that answer later (Http, RewardedAds) deliver through the MainThreadQueue,
// which the backend drains once per frame; nothing arrives between two drains.
#pragma once

#include "engine/platform/clock.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/preferences.h"
#include "engine/platform/rewarded_ads.h"
#include "engine/platform/settings.h"
#include "engine/platform/toasts.h"

namespace engine {

// Non-owning: the backend owns the services and outlives every screen.
struct Services {
    const Settings& settings;
    Preferences& preferences;
    Files& files;
    Http& http;
    Device& device;
    Clock& clock;
    Toasts& toasts;
    RewardedAds& ads;
    Log& log;
    MainThreadQueue& main_thread;
};

}  // namespace engine
