/*
 * Builds the desktop services around one data directory and joins them to the frame loop.
 * Construction is a chain: the directory is found, its problems are logged and leftovers swept,
 * the settings are read from it, and the remaining services are built on those results. Directory
 * failures travel as text in DesktopPaths::problem, so start-up goes on. Once attached, each frame
 * drains the main-thread queue, then advances the toasts and the ad.
 */
#include "engine/sdl/desktop/desktop_services.h"

#include <SDL.h>

#include <sstream>
#include <system_error>
#include <utility>

#include "engine/platform/atomic_file.h"
#include "engine/sdl/desktop/ad_overlay.h"
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/toast_overlay.h"

namespace engine {
namespace {

// Only puts names together and touches no disk: a root of "/tmp/v" gives "/tmp/v/data" as the data
// directory.
DesktopPaths paths_under(std::filesystem::path root, std::string problem) {
    DesktopPaths p;
    p.settings_file = root / "settings.json";
    p.preferences_file = root / "preferences.json";
    p.data_dir = root / "data";
    // Moved last, because the lines above still read root.
    p.root = std::move(root);
    p.problem = std::move(problem);
    return p;
}

// Returns an empty string on success, and a directory that already exists counts as success. The
// error_code form reports failure without throwing.
std::string create(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return ec ? "cannot create " + dir.string() + " (" + ec.message() + ")" : std::string();
}

// Runs while the members are being initialised, so it can use log_, which is built first, but none
// of the later ones.
DesktopPaths with_options(const DesktopOptions& options, Log& log) {
    DesktopPaths p = desktop_paths(options.org, options.app, options.env);
    if (!p.problem.empty()) log.error("desktop: " + p.problem);
    log.info("desktop: data in " + p.root.string());
    // Only one game runs on a data directory, so any temporary file there is a killed save's.
    const int swept = remove_stray_temporaries(p.root) + remove_stray_temporaries(p.data_dir);
    if (swept > 0) log.info("desktop: removed " + std::to_string(swept) + " unfinished save(s)");
    return p;
}

Settings read_settings(const DesktopPaths& paths, Log& log, const EnvLookup& env) {
    Settings s = load_settings(paths.settings_file, log, env);
    std::istringstream lines(describe(s));
    // Logged line by line so that each setting gets its own entry and prefix.
    for (std::string line; std::getline(lines, line);) log.info("settings: " + line);
    return s;
}

}  // namespace

DesktopPaths desktop_paths(std::string_view org, std::string_view app, const EnvLookup& env) {
    // An empty EnvLookup is treated like an unset variable, and so is an empty value.
    if (std::optional<std::string> dir = env ? env(kDataDirVariable) : std::nullopt;
        dir && !dir->empty()) {
        std::filesystem::path root(*dir);
        return paths_under(root, create(root));
    }
    // A string_view need not end in a zero byte, which SDL's C strings require.
    const std::string org_name(org);
    const std::string app_name(app);
    if (char* pref = SDL_GetPrefPath(org_name.c_str(), app_name.c_str())) {
        // SDL has created it already.
        std::filesystem::path root(pref);
        // The path has its own copy by now; the buffer belongs to SDL's allocator.
        SDL_free(pref);
        return paths_under(root, {});
    }
    // The error text is read at once, before another SDL call can replace it.
    std::string why = std::string("no preference path from SDL (") + SDL_GetError() + ")";
    std::filesystem::path root = std::filesystem::path(app_name + "-data");
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    // An absolute path keeps pointing at the same place if the working directory changes later. If
    // it cannot be worked out, the relative one is used.
    if (!ec) root = absolute;
    std::string failed = create(root);
    why += "; using " + root.string();
    // The problem text is set on this route even when the fallback works, as in "no preference
    // path from SDL (...); using /games/Vantorel-data".
    if (!failed.empty()) why += ", but " + failed;
    return paths_under(root, why);
}

// Members are built in the order of their declaration, so each argument here must come from one
// declared earlier: paths_ before settings_, settings_ and main_thread_ before http_. The strings
// moved out of options are not read again.
DesktopServices::DesktopServices(DesktopOptions options)
    : log_(options.log_to_sdl),
      paths_(with_options(options, log_)),
      settings_(read_settings(paths_, log_, options.env)),
      preferences_(paths_.preferences_file, log_, clock_),
      files_(paths_.data_dir, log_),
      device_(load_or_make_device_id(files_), std::move(options.package_id),
              std::move(options.product_name)),
      http_(main_thread_, log_, settings_.http_timeouts),
      ads_(main_thread_, log_, options.ad_load_delay) {}

// The list is positional, so its order has to follow Services.
Services DesktopServices::services() {
    return Services{settings_, preferences_, files_, http_, device_,
                    clock_,    toasts_,      ads_,   log_,  main_thread_};
}

// Draining first means that a toast queued by a callback is already there when the toasts advance
// in the same frame.
void DesktopServices::before_frame(RealSeconds dt) {
    main_thread_.drain();
    toasts_.advance(dt);
    ads_.advance(dt);
}

void DesktopServices::attach(SdlApp& app) {
    app.before_each_frame([this](RealSeconds dt) { before_frame(dt); });
    app.add_overlay(
        [this, &app](SDL_Renderer* r, RealSeconds) { draw_toast(r, app.text(), toasts_); });
    // After the toasts: the video covers the whole screen, as the SDK's activity would.
    app.add_overlay([this, &app](SDL_Renderer* r, RealSeconds) {
        draw_ad_stand_in(r, app.text(), ads_.stand_in());
    });
    // The handler's answer is passed straight back to app as the filter's result.
    app.add_event_filter(
        [this](const SDL_Event& e) { return handle_ad_stand_in_event(ads_.stand_in(), e); });
}

}  // namespace engine
