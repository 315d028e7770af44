// engine/sdl/desktop: the platform services of the desktop build.
//
// Purpose: DesktopServices owns one of each engine/platform service backed by the machine -
// settings and preferences files, the data directory, a kept device id, the system clock,
// toasts, HTTP over libcurl, the rewarded-ad stand-in, the log and the main-thread queue -
// hands them to the game as Services, and wires the per-frame work and overlays into an
// SdlApp. Everything lives in one directory: SDL's preference path, or VANTOREL_DATA_DIR
// when that is set (tests and side-by-side installs).
// Dependencies: engine/platform, engine/sdl (SdlApp, TextRenderer, toast overlay), SDL2
// (preference path, log), libcurl, threads.
// Limitations: main thread only, like the services it owns (Log and MainThreadQueue::post
// excepted). No real ads: the stand-in only mimics the SDK. Settings are read once.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/platform/clock.h"
#include "engine/platform/device.h"
#include "engine/platform/file_preferences.h"
#include "engine/platform/files.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/services.h"
#include "engine/platform/settings.h"
#include "engine/platform/toasts.h"
#include "engine/sdl/desktop/curl_http.h"
#include "engine/sdl/desktop/desktop_log.h"
#include "engine/sdl/desktop/desktop_rewarded_ads.h"
#include "engine/time/game_time.h"

namespace engine {

class SdlApp;

inline constexpr const char* kDataDirVariable = "VANTOREL_DATA_DIR";

struct DesktopPaths {
    std::filesystem::path root;
    std::filesystem::path settings_file;     // root/settings.json
    std::filesystem::path preferences_file;  // root/preferences.json
    std::filesystem::path data_dir;          // root/data, what Files sees
    std::string problem;  // why root is not where it should be; empty when all went well
};

// root is VANTOREL_DATA_DIR when set and not empty (used even if it cannot be created, so a
// test never writes into the player's profile), otherwise SDL_GetPrefPath(org, app), and if
// SDL has none, "<app>-data" in the current directory. root is created; data_dir is not.
DesktopPaths desktop_paths(std::string_view org, std::string_view app,
                           const EnvLookup& env = system_env);

struct DesktopOptions {
    std::string org = "Vantorel";
    std::string app = "Vantorel";
    std::string package_id = "com.vantorel.game";
    std::string product_name = "Vantorel";
    EnvLookup env = system_env;  // VANTOREL_DATA_DIR and the settings overrides
    bool log_to_sdl = true;
    std::chrono::milliseconds ad_load_delay = DesktopRewardedAds::kLoadDelay;
};

class DesktopDevice final : public Device {
public:
    DesktopDevice(std::string id, std::string package_id, std::string product_name)
        : id_(std::move(id)), package_(std::move(package_id)), product_(std::move(product_name)) {}

    std::string device_id() const override { return id_; }
    std::string package_id() const override { return package_; }
    std::string product_name() const override { return product_; }

private:
    std::string id_;
    std::string package_;
    std::string product_;
};

class DesktopServices {
public:
    // Finds the directory, reads the settings and preferences, loads or makes the device id
    // and starts the HTTP and ad threads. Never fails: problems are logged and the services
    // carry on with defaults.
    explicit DesktopServices(DesktopOptions options = {});
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // References into this object, which must outlive the game using them.
    Services services();

    // Registers before_frame, the toast and ad overlays and the ad's event filter. This
    // object must outlive app.
    void attach(SdlApp& app);
    // The per-frame work attach() registers: runs what other threads posted, then moves the
    // toasts and the ad countdown on by real time.
    void before_frame(RealSeconds dt);

    const DesktopPaths& paths() const { return paths_; }
    const Settings& settings() const { return settings_; }
    Log& log() { return log_; }
    MainThreadQueue& main_thread() { return main_thread_; }
    FilePreferences& preferences() { return preferences_; }
    DirectoryFiles& files() { return files_; }
    DesktopDevice& device() { return device_; }
    ToastQueue& toasts() { return toasts_; }
    CurlHttp& http() { return http_; }
    DesktopRewardedAds& ads() { return ads_; }

private:
    // Declaration order is construction order; the threads (http_, ads_) come last so they
    // stop before the queue they post to goes.
    DesktopLog log_;
    DesktopPaths paths_;
    SystemClock clock_;
    Settings settings_;
    MainThreadQueue main_thread_;
    FilePreferences preferences_;
    DirectoryFiles files_;
    DesktopDevice device_;
    ToastQueue toasts_;
    CurlHttp http_;
    DesktopRewardedAds ads_;
};

}  // namespace engine
