/*
 * Builds DesktopServices over a temporary profile directory and checks what it makes of it: paths,
 * device id, preferences, settings, toasts and ads. The options' env function reads the fixture's
 * map, so a test prepares a launch by changing env or writing files before it constructs the
 * object; a second object over the same directory stands for the next launch. Later tests pass
 * time and posted work through before_frame() by hand, and the last one lets a real SdlApp drive
 * the services after attach().
 */
#include "engine/sdl/desktop/desktop_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/platform/atomic_file.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/world.h"
#include "engine/sdl/sdl_app.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/engine/sdl/desktop/loopback_server.h"

namespace engine {
namespace {

// Each test's own environment, with VANTOREL_DATA_DIR in a fresh directory; nothing here
// reads or writes the real profile.
class DesktopServicesTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Names the profile directory without creating it; a test that wants a file there before
        // the first launch makes the directory itself.
        env[kDataDirVariable] = profile().string();
    }

    DesktopOptions options() {
        DesktopOptions o;
        // Looks the name up at each call, so the options must not outlive the fixture. A missing
        // name gives nullopt, which differs from a variable set to an empty string.
        o.env = [this](const std::string& name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        o.log_to_sdl = false;
        o.ad_load_delay = std::chrono::milliseconds{0};
        return o;
    }
    std::filesystem::path profile() const { return dir() / "profile"; }

    std::map<std::string, std::string> env;
};

TEST_F(DesktopServicesTest, KeepsItsStateInTheDataDirectoryAcrossLaunches) {
    std::string id;
    {
        // The scope ends the first launch, so the second can get these values only from disk.
        DesktopServices first(options());
        EXPECT_EQ(first.paths().root, profile());
        EXPECT_TRUE(std::filesystem::is_directory(profile() / "data"));
        id = first.services().device.device_id();
        EXPECT_TRUE(is_valid_device_id(id)) << id;
        EXPECT_EQ(read_file(profile() / "data" / std::string(kDeviceIdFileName)), id);
        first.services().preferences.set_int("NightLevel", 3);
        first.services().preferences.set_string("PlayerName", "道友");
        // write_text() gives a value that is false on success, so this asks for the write to work.
        EXPECT_FALSE(first.services().files.write_text("save.json", "{}"));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(profile() / "preferences.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(profile() / "data" / "save.json"));

    DesktopServices second(options());
    Services s = second.services();
    EXPECT_EQ(s.device.device_id(), id) << "a second launch made a new device id";
    EXPECT_EQ(s.device.package_id(), "com.vantorel.game");
    EXPECT_EQ(s.device.product_name(), "Vantorel");
    EXPECT_EQ(s.preferences.get_int("NightLevel"), 3);
    EXPECT_EQ(s.preferences.get_string("PlayerName"), "道友");
    EXPECT_EQ(s.files.read_text("save.json"), "{}");
}

TEST_F(DesktopServicesTest, AStartSweepsTheTemporariesOfAKilledSave) {
    {
        DesktopServices first(options());
        first.services().preferences.set_int("LQ", 1000);
    }
    // What a save killed between its temporary file and the rename leaves, in both places.
    const std::filesystem::path strays[] = {profile() / ".preferences.json.tmp-Ab12Cd",
                                            profile() / "data" / ".myTalentData.txt.tmp-x9Y8z7"};
    // Cut-off JSON with another LQ, 9 against the saved 1000, so a launch that took a stray for
    // the real file would fail the check below.
    for (const auto& stray : strays) ASSERT_FALSE(write_file(stray, "{\"LQ\": 9"));

    DesktopServices second(options());
    for (const auto& stray : strays) EXPECT_FALSE(std::filesystem::exists(stray)) << stray;
    EXPECT_EQ(second.services().preferences.get_int("LQ"), 1000);
    // The sweep works in a directory that also holds real files and must leave them.
    EXPECT_TRUE(
        std::filesystem::is_regular_file(profile() / "data" / std::string(kDeviceIdFileName)));
}

TEST_F(DesktopServicesTest, ReadsTheSettingsFileWithEnvironmentOverrides) {
    std::filesystem::create_directories(profile());
    ASSERT_FALSE(write_file_atomic(profile() / "settings.json", R"({
        "server_url": "http://file.example:8080",
        "log_url": "http://log.example/",
        "http_connect_timeout_s": 2,
        "http_timeout_s": 4
    })"));
    // The server address is in both places and the environment wins, port 9090 over 8080; the log
    // address comes from the file alone. Both lose their closing slash. The total time-out becomes
    // 6.5 over the file's 4, while the connect time-out keeps the file's 2.
    env["VANTOREL_SERVER_URL"] = "http://env.example:9090/";
    env["VANTOREL_HTTP_TIMEOUT"] = "6.5";

    DesktopServices services(options());
    const Settings& s = services.services().settings;
    EXPECT_EQ(s.server_url, "http://env.example:9090");
    EXPECT_EQ(s.log_url, "http://log.example");
    // The HTTP service works with the time-outs the settings give.
    const HttpTimeouts t = services.services().http.default_timeouts();
    EXPECT_EQ(t.connect_seconds, 2.0);
    EXPECT_EQ(t.total_seconds, 6.5);
}

TEST_F(DesktopServicesTest, FindsTheDataDirectoryInTheRealEnvironment) {
    // setenv changes the whole process, so the destructor puts XDG_DATA_HOME back for the tests
    // that run after this one.
    struct Restore {
        ~Restore() {
            ::unsetenv(kDataDirVariable);
            if (xdg) {
                ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
            } else {
                ::unsetenv("XDG_DATA_HOME");
            }
        }
        std::optional<std::string> xdg = system_env("XDG_DATA_HOME");
    } restore;

    // Linux SDL puts the preference path under XDG_DATA_HOME.
    ::setenv("XDG_DATA_HOME", (dir() / "xdg").c_str(), 1);
    ::unsetenv(kDataDirVariable);
    const DesktopPaths pref = desktop_paths("TestOrg", "TestApp");
    EXPECT_TRUE(pref.problem.empty()) << pref.problem;
    // Compared in canonical form, since a symlink in the temporary path would give one directory
    // two spellings.
    EXPECT_EQ(std::filesystem::weakly_canonical(pref.root),
              std::filesystem::weakly_canonical(dir() / "xdg" / "TestOrg" / "TestApp"));
    EXPECT_TRUE(std::filesystem::is_directory(pref.root));
    EXPECT_EQ(pref.settings_file, pref.root / "settings.json");
    EXPECT_EQ(pref.preferences_file, pref.root / "preferences.json");
    EXPECT_EQ(pref.data_dir, pref.root / "data");

    ::setenv(kDataDirVariable, (dir() / "override").c_str(), 1);
    // The override is the root itself: organisation and application names are not added to it.
    const DesktopPaths overridden = desktop_paths("TestOrg", "TestApp");
    EXPECT_EQ(overridden.root, dir() / "override");
    EXPECT_TRUE(std::filesystem::is_directory(overridden.root));
}

TEST_F(DesktopServicesTest, BeforeFrameRunsPostedWorkAndMovesRealTimeOn) {
    DesktopServices services(options());
    Services s = services.services();
    int ran = 0;
    s.main_thread.post([&ran] { ++ran; });
    s.toasts.show("灵气已送达", ToastLength::Short);
    s.ads.initialise("id", "key");

    services.before_frame(RealSeconds{1.0f});
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(services.toasts().current(), "灵气已送达");
    services.before_frame(RealSeconds{1.5f});
    EXPECT_FALSE(services.toasts().current());

    bool loaded = false;
    s.ads.set_listener([&loaded](const AdEvent& e) { loaded |= e.kind == AdEventKind::Loaded; });
    s.ads.load("placement");
    ASSERT_TRUE(test::LoopbackServer::wait_for([&] {
        // Frames of no length drain the queue without moving time on while the load is answered on
        // its own thread.
        services.before_frame(RealSeconds{0.0f});
        return loaded;
    }));
    s.ads.show("placement");
    services.before_frame(RealSeconds{AdStandIn::kCountdownSeconds});
    EXPECT_EQ(services.ads().stand_in().phase(), AdStandIn::Phase::Closable);
}

// Reports a back press seen by game code. The bool belongs to the test, and seen must be set
// before the first frame, as on_frame() does not check it for null.
struct BackWatcher : Cloneable<BackWatcher> {
    bool* seen = nullptr;
    void on_frame() override {
        if (world().input().back_pressed()) *seen = true;
    }
};

// SDL's dummy video driver: a real SdlApp and frames, no display.
TEST_F(DesktopServicesTest, AttachedAppDrainsTheQueueAndGivesTheAdItsInput) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    DesktopServices services(options());  // before the app, so it outlives it
    SdlOptions so;
    so.renderer = "software";
    so.pace = false;
    so.frames = 2;
    SdlApp app(so);
    if (!app.ok()) GTEST_SKIP() << app.error();
    services.attach(app);

    Services s = services.services();
    bool loaded = false;
    s.ads.initialise("id", "key");
    s.ads.set_listener([&loaded](const AdEvent& e) { loaded |= e.kind == AdEventKind::Loaded; });
    s.ads.load("placement");
    ASSERT_TRUE(test::LoopbackServer::wait_for([&] {
        s.main_thread.drain();
        return loaded;
    }));
    s.ads.show("placement");
    // Back does nothing while the countdown runs, so it is finished before the Esc is sent.
    services.ads().advance(RealSeconds{AdStandIn::kCountdownSeconds});
    int ran = 0;
    // Posted after the last drain here, so only the app's frames can run it.
    s.main_thread.post([&ran] { ++ran; });

    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error.
    ASSERT_EQ(SDL_PushEvent(&esc), 1) << SDL_GetError();
    World world;
    bool back_seen = false;
    world.create("watcher").add<BackWatcher>().seen = &back_seen;
    EXPECT_EQ(app.run(world), 0);

    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(services.ads().stand_in().is_open()) << "Esc did not reach the ad";
    EXPECT_FALSE(back_seen) << "the game saw the Esc that closed the ad";
}

}  // namespace
}  // namespace engine
