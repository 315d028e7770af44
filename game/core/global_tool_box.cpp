/*
 * Runs the battle's clock and keeps values that a run shares as statics, next to helpers for
 * random points, toasts and server requests. on_start resets, reads the night, publishes the
 * instance and starts a countdown or a count-up by gameMode. Each tick changes time and goes
 * through ShowTick to the labels and the event sink. When the countdown ends it stops game time
 * and calls the end panel, and with whichNight and gameMode both 0 it saves the next night and
 * tries the upload. The request routines poll once per step until their call is done.
 */
#include "game/core/global_tool_box.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "engine/platform/preferences.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/battle_roles.h"
#include "game/core/game_context.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"
#include "protocol/protocol.h"

namespace game {

GlobalToolBox* GlobalToolBox::globalToolBox = nullptr;
int GlobalToolBox::whichNight = 0;
int GlobalToolBox::gameMode = 0;
int GlobalToolBox::isHitTextDisplay = 0;
int GlobalToolBox::isSparklingWhite = 0;
int GlobalToolBox::isFiveExp = 0;
int GlobalToolBox::numOfKillInRound = 0;
engine::Vec2 GlobalToolBox::playerPosition{0.0f, 0.0f};
float GlobalToolBox::RightWall_x = 0.0f;

float GlobalToolBox::hitBuff = 1.0f;
float GlobalToolBox::speedOfSwordBuff = 1.0f;
int GlobalToolBox::numOfSwordBuff = 0;
int GlobalToolBox::numCTBuff = 0;
float GlobalToolBox::CDBuff = 1.0f;
float GlobalToolBox::HoldTimeBuff = 1.0f;
float GlobalToolBox::rangeBuff = 1.0f;
float GlobalToolBox::expRangeBuff = 1.0f;
float GlobalToolBox::speedOfPlayer = 1.0f;
float GlobalToolBox::expSpeed = 1.0f;
float GlobalToolBox::hpUpSpeedBuff = 1.0f;
float GlobalToolBox::hpMaxBuff = 1.0f;

namespace {

constexpr int kFirstLinearLevel = 20;

// Level 20 needs 115, 21 needs 130, 25 needs 190. The table and ExpOfLevelAt both use this, so the
// values run on without a jump past the table's end.
constexpr int linear_exp(int level) {
    return 115 + 15 * (level - kFirstLinearLevel);
}

constexpr std::array<int, GlobalToolBox::kExpTableSize> make_exp_table() {
    std::array<int, GlobalToolBox::kExpTableSize> t{3,  6,  9,  13, 17, 21, 25, 30, 35,  40,
                                                    46, 52, 58, 64, 70, 77, 84, 91, 100, 100};
    for (int k = kFirstLinearLevel; k < GlobalToolBox::kExpTableSize; ++k) t[k] = linear_exp(k);
    return t;
}

MyTalentInventory empty_talent_list() {
    MyTalentInventory list;
    for (int N = 0; N < kTalentSlots; ++N) list.talentDatas.push_back(empty_talent_slot(N));
    return list;
}

// Shortest decimal text that reads back to the same float: 240, 187.5.
std::string shortest_decimal(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc{}) return std::string();
    return std::string(buf, end);
}

const PlayerStatus* find_player(const engine::World& world) {
    engine::Entity* e = world.find_with_tag("Player");
    return e ? e->get<PlayerStatus>() : nullptr;
}

}  // namespace

const std::array<int, GlobalToolBox::kExpTableSize> GlobalToolBox::ExpOflevel = make_exp_table();
MyTalentInventory GlobalToolBox::talentInventory = empty_talent_list();
TalentData GlobalToolBox::talentFileMark = [] {
    TalentData t;
    t.index = -1;
    return t;
}();
const std::array<int, 12> GlobalToolBox::swordBuff{103, 104, 106, 102, 107, 105,
                                                   100, 101, 107, 107, 107, 107};

// A negative level counts as level 0, and one past the table gets the formula instead of an index
// out of bounds.
int GlobalToolBox::ExpOfLevelAt(int level) {
    if (level < 0) return ExpOflevel[0];
    if (level < kExpTableSize) return ExpOflevel[static_cast<std::size_t>(level)];
    return linear_exp(level);
}

// --- lifecycle ---------------------------------------------------------------------------

void GlobalToolBox::on_create() {
    // Width over height times 5: 1080 by 1920 gives 2.8125. A height of 0 gives 0 in place of a
    // division by zero.
    engine::Vec2 px = world().screen_size();
    RightWall_x = px.y > 0.0f ? px.x / px.y * 5.0f : 0.0f;
}

void GlobalToolBox::on_start() {
    GameContext& ctx = GameContext::of(world());
    reset_run_statics(ctx.preferences());
    nightLevel = battle_night_level(ctx.preferences(), whichNight);
    ctx.log().info("GlobalBoxhitBuff" + shortest_decimal(hitBuff));
    globalToolBox = this;

    switch (gameMode) {
        case 0:
            start(CountdownClock());
            break;
        case 1:
            start(CountUpClock());
            break;
        case 2:
            start(CountdownClock());
            // Replaces the night read above. The countdown does not read nightLevel until it has
            // run out, so setting it after the start is in time.
            nightLevel = 5;
            break;
        default:
            break;
    }
}

void GlobalToolBox::on_destroy() {
    // Clears the pointer only while it still refers to this box; a later box that has put itself
    // there in on_start keeps its place.
    if (globalToolBox == this) globalToolBox = nullptr;
}

// --- run clock ---------------------------------------------------------------------------

void GlobalToolBox::ShowTick() {
    std::string clock = SecondsToMinute(time);
    if (TimeText) TimeText->set_text(clock);
    if (LevelText) {
        const PlayerStatus* player = find_player(world());
        LevelText->set_text("等级:" + std::to_string(player ? player->PlayerLevel() : 0));
    }
    GameContext::of(world()).events().clock(clock);
}

// Shows kNightSeconds - 1 after the first second and 0:0 after the last. ticks, not time, decides
// the end, so a change to the time field would alter the label but not the length of the night.
engine::Routine GlobalToolBox::CountdownClock() {
    time = kNightSeconds;
    int ticks = 0;
    co_await engine::wait(engine::GameSeconds(1.0f));
    while (true) {
        time -= 1;
        ShowTick();
        ticks += 1;
        if (ticks >= kNightSeconds) break;
        co_await engine::wait(engine::GameSeconds(1.0f));
    }

    const std::string daybreak = "天亮了！";
    if (TimeText) TimeText->set_text(daybreak);
    GameContext::of(world()).events().clock(daybreak);
    world().set_time_scale(0.0f);
    {
        // The night's reward and the next night are saved together: a kill between would
        // let the same night be won and paid again.
        engine::PreferencesBatch daybreak_saves(GameContext::of(world()).preferences());
        // Without a canvas or panel the reward step is skipped, but the next night is still saved.
        if (engine::Entity* canvas = world().find("Canvas")) {
            if (auto* ui = canvas->get<GameOverPanel>()) ui->GameOver();
        }
        if (whichNight == 0 && gameMode == 0) {
            GameContext::of(world()).preferences().set_int(keys::kNightLevel, nightLevel + 1);
        }
    }
    // Has to follow the save, since LevelUpload takes its number from the preferences and not from
    // nightLevel.
    if (whichNight == 0 && gameMode == 0) LevelUpload();
    // Only runs out if the clock is started again on this screen.
    co_await engine::wait(engine::GameSeconds(5.0f));
    const PlayerStatus* player = find_player(world());
    if (TimeText && player) TimeText->set_text(shortest_decimal(player->PlayerHp()));
}

// Has no end of its own: it counts up from 0, first showing 0:1, until the routine is stopped from
// outside.
engine::Routine GlobalToolBox::CountUpClock() {
    time = 0;
    co_await engine::wait(engine::GameSeconds(1.0f));
    while (true) {
        time += 1;
        ShowTick();
        co_await engine::wait(engine::GameSeconds(1.0f));
    }
}

// --- night record upload -----------------------------------------------------------------

void GlobalToolBox::LevelUpload() {
    GameContext& ctx = GameContext::of(world());
    engine::Preferences& prefs = ctx.preferences();
    // One more than saved_night_level gives: 5 makes 6 and nothing is sent, 6 makes 7 and the
    // upload goes on. Below 7 it returns without a toast.
    const int n = saved_night_level(prefs) + 1;
    if (n < 7) return;
    if (!prefs.has(keys::kPlayerName)) {
        MyToast(world(), "请在boss关卡内输入昵称");
        return;
    }
    const std::string path = protocol::build_path(
        protocol::kNightPath, {ctx.services().device.device_id(),
                               prefs.get_string(keys::kPlayerName), std::to_string(n)});
    ctx.log().info("dataupload" + path.substr(protocol::kNightPath.size()));
    start(CallAPI(ctx.services().settings.server_url + path));
}

engine::Routine GlobalToolBox::CallAPI(std::string url) {
    return fire_and_forget_request(GameContext::of(world()).services(), std::move(url));
}

// --- helpers -----------------------------------------------------------------------------

engine::Vec2 GlobalToolBox::GetVerticalDir(engine::Vec2 _dir) {
    // {-y/x, 1} is at right angles to _dir, since their dot product is -y + y = 0: {2, 1} gives
    // {-0.5, 1} before scaling. With x at 0 there is nothing to divide by, so {1, 0} is returned,
    // for a zero vector too.
    if (_dir.x == 0.0f) return {1.0f, 0.0f};
    return engine::Vec2{-_dir.y / _dir.x, 1.0f}.normalized();
}

std::vector<engine::Entity*> GlobalToolBox::getAllChilds(const engine::Entity& father) {
    return father.children();
}

std::vector<int> GlobalToolBox::RandomNumber(engine::Random& random, int min, int max, int n) {
    std::vector<int> out;
    RandomNumber(random, min, max, n, out);
    return out;
}

// Fills out with n different values. With 0, 12 and 3 it draws three; with n at 12 or more it
// draws nothing and lists 0 to 11 in order. A negative n or an empty range gives an empty list.
void GlobalToolBox::RandomNumber(engine::Random& random, int min, int max, int n,
                                 std::vector<int>& out) {
    out.clear();
    // Compared in 64 bits: max - min of two extreme ints must not overflow.
    const long long span = static_cast<long long>(max) - min;
    if (n < span) {
        out.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
        // Repeats are redrawn. n below span means an unused value is left, so the loop can finish;
        // as n nears span the redraws grow.
        while (static_cast<int>(out.size()) < n) {
            int r = random.range(min, max);
            bool seen = false;
            for (int v : out) seen = seen || v == r;
            if (!seen) out.push_back(r);
        }
        return;
    }
    for (int v = min; v < max; ++v) out.push_back(v);
}

engine::Vec2 GlobalToolBox::getRandomPointInScreen(engine::Random& random) {
    const engine::Vec2 p = playerPosition;
    // Keeps 1 unit inside RightWall_x on either side: with 2.8125, x lies within 1.8125 of the
    // player. Drawing y before x would change the points a given random sequence yields.
    float x = random.range(p.x - RightWall_x + 1.0f, p.x + RightWall_x - 1.0f);
    float y = random.range(p.y - 4.0f, p.y + 4.0f);
    return {x, y};
}

engine::Vec2 GlobalToolBox::getRandomPointWithCenter(engine::Random& random, engine::Vec2 c,
                                                     float l) {
    // The direction comes from a point in a square and the distance is drawn separately up to l,
    // so points gather towards c rather than spread evenly over the circle.
    float dx = random.range(-1.0f, 1.0f);
    float dy = random.range(-1.0f, 1.0f);
    engine::Vec2 dir = engine::Vec2{dx, dy}.normalized();
    float d = random.range(0.0f, l);
    return c + dir * d;
}

std::array<int, 4> GlobalToolBox::geDataFromLevel(int l) {
    std::array<int, 4> out{l / 4, l / 4, l / 4, l / 4};
    // The remainder goes to the first entries, one each: 10 gives 3, 3, 2, 2, so for l from 0 up
    // the parts add up to l.
    for (int i = 0; i < l % 4; ++i) out[static_cast<std::size_t>(i)] += 1;
    return out;
}

std::string GlobalToolBox::SecondsToMinute(int s) const {
    return std::to_string(s / 60) + ":" + std::to_string(s % 60);
}

void GlobalToolBox::MyToast(engine::World& world, std::string_view text) {
    GameContext::of(world).services().toasts.show(text, engine::ToastLength::Short);
}

void GlobalToolBox::MyLongToast(engine::World& world, std::string_view text) {
    GameContext::of(world).services().toasts.show(text, engine::ToastLength::Long);
}

// --- game-server requests ----------------------------------------------------------------

namespace {

// Logs a failed request as the game always has: a network failure or an error status as a
// "network problem", any other status but 200 as a "response error".
void log_failure(engine::Log& log, const engine::HttpResult& r) {
    if (r.failure != engine::HttpFailure::Status || r.status >= 400) {
        log.error("network problem: " + r.error);
    } else {
        log.error("response error: " + std::to_string(r.status));
    }
}

}  // namespace

// services is taken by value because the routine outlives the call that starts it; the copy stays
// in its frame across the waits.
engine::Routine fire_and_forget_request(engine::Services services, std::string url) {
    engine::Log& log = services.log;
    engine::HttpCall call = services.http.get(url, [&log](const engine::HttpResult& r) {
        if (!r.ok) log_failure(log, r);
    });
    // The call is owned by this frame, so leaving the screen abandons the request with it.
    while (call.pending()) {
        co_await engine::next_step();
    }
}

engine::Routine request_with_reply(engine::Services services, std::string url, ServerReply done) {
    engine::Log& log = services.log;
    std::string reply;
    // Tells an empty body, which still counts as an answer, from a call that ended without its
    // callback; only in the second case is a given done left uncalled.
    bool answered = false;
    // Declared after reply and answered, so it is destroyed before them; the callback holds
    // references to both and must not outlive them.
    engine::HttpCall call =
        services.http.get(url, [&log, &reply, &answered](const engine::HttpResult& r) {
            if (!r.ok) log_failure(log, r);
            reply = r.ok ? r.body : std::string("Error");
            answered = true;
        });
    while (call.pending()) {
        co_await engine::next_step();
    }
    // After the wait, not inside the HTTP callback: `done` may start requests or change screens.
    if (answered && done) done(reply);
}

}  // namespace game
