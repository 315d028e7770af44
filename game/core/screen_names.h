// game/core: the names of the game's screens, one place for every folder that opens or checks
// one (the menu's stage buttons, the end panels' way back, the talent slots).
#pragma once

namespace game {

inline constexpr const char* kBootScene = "BootScene";
inline constexpr const char* kMainScene = "MainScene";
inline constexpr const char* kFirstScene = "FirstScene";
inline constexpr const char* kBossScene = "BossScene";
inline constexpr const char* kEndlessScene = "EndlessScene";

}  // namespace game
