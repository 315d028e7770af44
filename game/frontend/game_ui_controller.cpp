/*
 * Runs the menus around a battle and settles the run when it ends. PauseGame stops game time and
 * lists the skills taken; ContinueGame starts it again. GameOver works out the result for the
 * current mode, saves it, fills the statistics and hands the end panel to OpenEndPanel, which
 * shows it at once or leaves it to on_frame after the death beat. The reward is not stored in the
 * object: DoubleCallBack works it out again from the run's clock and night level, so both must
 * still hold their end-of-run values when the ad finishes.
 */
#include "game/frontend/game_ui_controller.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/ads/reward_ad_script.h"
#include "game/content/sword_date.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/core/screen_names.h"
#include "game/core/spirit_energy.h"
#include "game/enemies/boss_enemy_controller.h"
#include "game/frontend/run_stats_view.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"
#include "protocol/protocol.h"

namespace game {

GameUIController* GameUIController::gameUIController = nullptr;

namespace {

// The death beat's veil, clear at its start; its alpha grows to kVeilAlpha.
constexpr engine::Color kVeilRed{0.3f, 0.0f, 0.02f, 0.0f};

// A reference whose entity is absent is skipped, so callers may pass panels that a screen lacks,
// such as the empty end panel of an unknown mode.
void set_shown(const engine::EntityRef& e, bool on) {
    if (engine::Entity* p = e.get()) p->set_active(on);
}

void set_label(const engine::Ref<engine::Text>& t, std::string text) {
    if (t) t->set_text(std::move(text));
}

// A stored record that does not parse counts as no record.
std::int64_t parse_int64(const std::string& s) {
    // "12x" gives 0, because parsing stops before the end; so do empty text and a number too large
    // for 64 bits.
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc{} && ptr == s.data() + s.size() ? v : 0;
}

// Truncation toward zero that stays defined for any float.
std::int64_t truncate_to_int64(float v) {
    if (std::isnan(v)) return 0;
    constexpr float kMax = 9.2233715e18f;  // the largest float below 2^63
    if (v >= kMax) return std::numeric_limits<std::int64_t>::max();
    if (v <= -kMax) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Casting a float outside the range of int is undefined, so the ends are clamped first; 2147483520
// is the largest float below 2^31, and NaN becomes 0.
int truncate_to_int(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

void GameUIController::on_create() {
    gameUIController = this;
}

void GameUIController::on_destroy() {
    // A newer controller may already have registered itself, and its pointer must not be cleared.
    if (gameUIController == this) gameUIController = nullptr;
}

// The less time is left, the more is paid: t = 240 and N = 0 give (1 - 0.5) * 100 * 1.5 = 75,
// while t = 480 gives 0.
int GameUIController::NightReward(int t, int N) {
    float r = static_cast<float>(t) / -480.0f;
    r += 1.0f;
    r *= static_cast<float>(N * 50 + 100);
    r *= 1.5f;
    return truncate_to_int(r);
}

int GameUIController::DoubleAmount(int mode, int t, int N) {
    if (mode == 0) return NightReward(t, N);
    if (mode == 1) {
        // Here the amount grows with t instead: t = 240 and N = 0 give 0.5 * 100 * 1.5 = 75, and t
        // = 480 gives 150.
        float a = static_cast<float>(t) / 480.0f;
        a *= static_cast<float>(N * 50 + 100);
        a *= 1.5f;
        return truncate_to_int(a);
    }
    return 0;
}

void GameUIController::PauseGame() {
    std::string swords;
    std::string buffs;
    engine::Entity* panel = world().find_with_tag("LevelUpPanel");
    LevelUpController* offer = panel ? panel->get<LevelUpController>() : nullptr;
    if (offer) {
        // Keys below 100 are weapons; from 100 up they are buffs indexed by the remainder, so 103
        // looks up buff 3. Levels count from 0 and are shown from 1.
        for (const auto& [k, v] : offer->mySkills) {
            const bool weapon = k < 100;
            const SwordDate* record =
                weapon ? offer->SwordIntro.at(k) : offer->buffInventory.at(k % 100);
            // A number with no record would be a content fault; list what can be named.
            if (!record) continue;
            std::string& list = weapon ? swords : buffs;
            list += record->swordName + std::to_string(v + 1) + "级\n";
        }
    }
    set_label(swordText, std::move(swords));
    set_label(FBText, std::move(buffs));
    world().set_time_scale(0.0f);
    set_shown(pausePanel, true);
}

void GameUIController::ContinueGame() {
    world().set_time_scale(1.0f);
    set_shown(pausePanel, false);
}

void GameUIController::SetBossEnemy(engine::Entity& boss) {
    bossEnemy = boss.get<BossEnemyController>();
}

std::int64_t GameUIController::BossDamage() const {
    return bossEnemy ? truncate_to_int64(bossEnemy->ReduceHp) : 0;
}

void GameUIController::GameOver() {
    const PlayerController* player = PlayerController::palyer;
    // Without a player this is false, so the run ends with the daybreak look.
    const bool fell = player && player->Hp <= 0.0f;
    engine::EntityRef endPanel;
    GameContext& ctx = GameContext::of(world());
    engine::Preferences& prefs = ctx.preferences();
    const GlobalToolBox* run = GlobalToolBox::globalToolBox;
    const int t = run ? run->time : 0;
    const int N = run ? run->nightLevel : 0;
    if (GlobalToolBox* box = GlobalToolBox::globalToolBox) box->runOver = true;
    GameOverReport report;
    report.mode = GlobalToolBox::gameMode;

    switch (GlobalToolBox::gameMode) {
        case 0: {
            report.reward = NightReward(t, N);
            add_spirit_energy(prefs, report.reward);
            set_label(LQText, "获得灵气：" + std::to_string(report.reward));
            endPanel = LQPanel;
            break;
        }
        case 1: {
            // Whole minutes only: 359 seconds count as 5, and the record changes only for a higher
            // count.
            const int minutes = t / 60;
            report.endless_minutes = minutes;
            if (minutes > prefs.get_int(keys::kEndlessSurviveTime)) {
                prefs.set_int(keys::kEndlessSurviveTime, minutes);
            }
            endPanel = talentPanel;
            break;
        }
        case 2: {
            const std::int64_t damage = BossDamage();
            report.boss_damage = damage;
            set_label(LQText, "对Boss造成伤害：" + std::to_string(damage));
            // The record is replaced and uploaded only when beaten; an equal score does neither.
            if (damage > parse_int64(prefs.get_string(keys::kBossReduceHp))) {
                prefs.set_string(keys::kBossReduceHp, std::to_string(damage));
                BossReduceHpUpload();
            }
            endPanel = LQPanel;
            // DoubleAmount is 0 in this mode, so a watched ad would add nothing.
            if (doubleButton) doubleButton->set_interactable(false);
            break;
        }
        default:
            break;
    }
    set_shown(pausePanel, false);
    ShowRunStats();
    OpenEndPanel(endPanel, fell);
    ctx.events().gameover(report);
}

void GameUIController::OpenEndPanel(const engine::EntityRef& panel, bool fell) {
    const EndLook& look = fell ? kDeathLook : kDaybreakLook;
    if (endBand) endBand->set_color(look.band);
    if (endBandText) {
        endBandText->set_text(look.title);
        endBandText->set_color(look.ink);
    }
    engine::Entity* veil = deathVeil.get();
    // The beat is played only for a death on a screen with a veil and effects on; otherwise the
    // panel opens at once.
    if (!fell || !veil || GameContext::of(world()).effectsOff) {
        set_shown(panel, true);
        return;
    }
    pendingPanel = panel;
    beatLeft = kDeathBeatSeconds;
    if (auto* image = veil->get<engine::Image>()) image->set_color(kVeilRed);
    veil->set_active(true);
}

void GameUIController::on_frame() {
    if (beatLeft <= 0.0f) return;
    // Real time: the game stands still at a death, and must stay so.
    beatLeft -= world().real_delta().value;
    engine::Entity* veil = deathVeil.get();
    if (beatLeft > 0.0f) {
        if (auto* image = veil ? veil->get<engine::Image>() : nullptr) {
            engine::Color c = image->color();
            // With 0.2 of the 0.8 seconds left, alpha is 0.7 * (1 - 0.25) = 0.525.
            c.a = kVeilAlpha * (1.0f - beatLeft / kDeathBeatSeconds);
            image->set_color(c);
        }
        return;
    }
    // A veil lost during the beat does not hold up the panel; zeroing beatLeft makes this part run
    // once.
    beatLeft = 0.0f;
    if (veil) veil->set_active(false);
    set_shown(pendingPanel, true);
    pendingPanel = {};
}

void GameUIController::ShowRunStats() {
    if (!statsView) return;
    const GlobalToolBox* run = GlobalToolBox::globalToolBox;
    // Static empties give the references below something to bind to when there is no run or no
    // offer.
    static const RunStats kNoStats;
    static const Inventory kNoWeapons;
    const RunStats& stats = run ? run->stats : kNoStats;
    // The names come from the offer's records, as on the pause panel.
    engine::Entity* panel = world().find_with_tag("LevelUpPanel");
    const LevelUpController* offer = panel ? panel->get<LevelUpController>() : nullptr;
    const Inventory& weapons = offer ? offer->SwordIntro : kNoWeapons;
    const PlayerController* player = PlayerController::palyer;
    statsView->Show(stats, weapons, GlobalToolBox::gameMode, run ? run->time : 0,
                    player ? player->playerLevel : 0);
}

void GameUIController::DoubleButtonDown() {
    RewardAdScript::ShowRewardAD(world(), kDoubleRewardAd);
}

void GameUIController::DoubleCallBack() {
    const GlobalToolBox* run = GlobalToolBox::globalToolBox;
    const int t = run ? run->time : 0;
    const int N = run ? run->nightLevel : 0;
    const int amount = DoubleAmount(GlobalToolBox::gameMode, t, N);
    add_spirit_energy(GameContext::of(world()).preferences(), amount);
    // In mode 0 GameOver has already paid this amount once, so the label shows the sum; 2LL keeps
    // the doubling from overflowing int.
    set_label(LQText, "获得灵气：" + std::to_string(2LL * amount));
    if (doubleButton) doubleButton->set_interactable(false);
}

void GameUIController::BackMainMenu() {
    if (!world().has_screen(kMainScene)) {
        // Only a build without the main menu gets here; staying on the end panel beats a crash.
        GameContext::of(world()).log().error("BackMainMenu: no screen named MainScene");
        return;
    }
    world().load_screen(kMainScene);
    // PauseGame sets the scale to 0, which would stop the menu's typed sayings, as they wait on
    // game time.
    world().set_time_scale(1.0f);
}

void GameUIController::BossReduceHpUpload() {
    GameContext& ctx = GameContext::of(world());
    const std::string path = protocol::build_path(
        protocol::kBossPath, {ctx.services().device.device_id(),
                              ctx.preferences().get_string(keys::kPlayerName),
                              std::to_string(BossDamage())});
    ctx.log().info("dataupload" + path.substr(protocol::kBossPath.size()));
    start(CallAPI(ctx.services().settings.server_url + path));
}

engine::Routine GameUIController::CallAPI(std::string url) {
    return fire_and_forget_request(GameContext::of(world()).services(), std::move(url));
}

}  // namespace game
