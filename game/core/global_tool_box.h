// game/core: the run state every behaviour of a battle screen shares, the run clock, and the
// small geometric, random and message helpers used across the game.
//
// Purpose: GlobalToolBox sits on one entity of each battle screen. Its static fields hold the
// stage, the night offset, the player's position, the twelve global buff values, the display
// settings copied from saved progress and the experience table; before the first frame it
// resets them for the new run and starts the run clock, which ends a night at daybreak.
// Dependencies: engine scene/ui/platform, GameContext (services, run events); the player and
// the in-run menus only through the roles of battle_roles.h.
// Limitations: main thread only; the statics live for the process: run_statics.h resets them
// at process start and at run start.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/platform/services.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/widgets.h"
#include "game/core/run_stats.h"
#include "game/core/talent_data.h"

namespace engine {
class Entity;
class World;
}  // namespace engine

namespace game {

class GlobalToolBox : public engine::Cloneable<GlobalToolBox> {
public:
    // Length of a night (and of the boss stage) in seconds of game time.
    static constexpr int kNightSeconds = 480;
    static constexpr int kExpTableSize = 419;

    // --- run state (process lifetime) -----------------------------------------------
    static GlobalToolBox* globalToolBox;  // this run's instance; null between screens
    static int whichNight;                // 0 next night, -1 replay the last cleared one
    static int gameMode;                  // 0 night, 1 endless, 2 boss
    static int isHitTextDisplay;          // 0: damage numbers shown
    static int isSparklingWhite;          // 0: enemies flash when hit
    static int isFiveExp;                 // 1: one gem per five kills, worth five
    static int numOfKillInRound;
    static engine::Vec2 playerPosition;
    static float RightWall_x;  // half the visible width in world units (view 10 units high)

    static float hitBuff;
    static float speedOfSwordBuff;
    static int numOfSwordBuff;
    static int numCTBuff;
    static float CDBuff;
    static float HoldTimeBuff;
    static float rangeBuff;
    static float expRangeBuff;
    static float speedOfPlayer;
    static float expSpeed;
    static float hpUpSpeedBuff;
    static float hpMaxBuff;

    // The equipped talents, slot N for weapon N: one list for the whole process, overwritten in
    // place (never copied per run), which `globalToolBox->talentInventory` names for the run.
    static MyTalentInventory talentInventory;
    // index -1 until the talent file has been read into talentInventory this process, then 1.
    static TalentData talentFileMark;

    // Experience needed at level k to reach k + 1.
    static const std::array<int, kExpTableSize> ExpOflevel;
    // The table, continued past its end along its last slope (no run gets that far, but a
    // long endless run must not read past the array).
    static int ExpOfLevelAt(int level);
    // Buff number paired with each weapon; kept for reference, the records' own pairing rules.
    static const std::array<int, 12> swordBuff;

    // --- this run -------------------------------------------------------------------
    // Element 0 is the parent of every live enemy.
    std::vector<engine::EntityRef> enemysTransform;
    engine::Ref<engine::Text> TimeText;
    engine::Ref<engine::Text> LevelText;
    int nightLevel = 0;
    int time = kNightSeconds;  // seconds left (night, boss) or survived (endless)
    RunStats stats;
    // Set by the end panel at game over: nothing may set the clock running again after it.
    bool runOver = false;

    // Uploads the cleared night once at least six nights are cleared; needs a player name.
    void LevelUpload();
    // Fire-and-forget game-server request, owned by this behaviour.
    engine::Routine CallAPI(std::string url);

    // --- helpers ----------------------------------------------------------------------
    // Unit vector perpendicular to _dir, its y never negative; (1, 0) when _dir.x is 0.
    static engine::Vec2 GetVerticalDir(engine::Vec2 _dir);
    // Direct children of father, in child order.
    static std::vector<engine::Entity*> getAllChilds(const engine::Entity& father);
    // n distinct integers from [min, max) in draw order; every one of them, ascending and
    // without drawing, when the range holds no more than n (so possibly fewer than n).
    static std::vector<int> RandomNumber(engine::Random& random, int min, int max, int n);
    // The same draws into `out` (cleared first), for callers that keep its room.
    static void RandomNumber(engine::Random& random, int min, int max, int n,
                             std::vector<int>& out);
    // Random point of the visible area around the player, one unit in from the sides.
    static engine::Vec2 getRandomPointInScreen(engine::Random& random);
    // Random point within l of c (crowding toward the centre).
    static engine::Vec2 getRandomPointWithCenter(engine::Random& random, engine::Vec2 c, float l);
    // Cultivation level split into attack, hit points, damage reduction, regeneration.
    static std::array<int, 4> geDataFromLevel(int l);
    // "m:s" with no padding: 479 -> "7:59", 65 -> "1:5".
    std::string SecondsToMinute(int s) const;
    static void MyToast(engine::World& world, std::string_view text);
    static void MyLongToast(engine::World& world, std::string_view text);

private:
    void on_create() override;
    void on_start() override;
    void on_destroy() override;

    engine::Routine CountdownClock();
    engine::Routine CountUpClock();
    // Labels and the simulator's clock event, once per tick.
    void ShowTick();
};

// The request routine behind every CallAPI: GET url, log a failure as an error, drop the
// reply. Ends when the request does; abandoned with the routine's owner.
engine::Routine fire_and_forget_request(engine::Services services, std::string url);

// The reply text of the game server's requests: the body of a 200, else "Error".
using ServerReply = std::function<void(const std::string&)>;
// The request routine behind every CallAPIWithBack: GET url, log a failure as the routine
// above does, then call `done` exactly once with the reply text, on the main thread. Not
// called at all when the routine is abandoned (its owner went with the screen).
engine::Routine request_with_reply(engine::Services services, std::string url, ServerReply done);

}  // namespace game
