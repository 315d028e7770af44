// game/meta: the equipped talents on disk, "myTalentData.txt" in the data directory.
//
// Purpose: one JSON object per equipped slot, each followed by "||" (see docs/talents.md for
// the members). Saving rewrites the whole file atomically through the files service; loading
// overwrites each slot with what its piece holds, once the piece has passed every check, so
// a damaged or edited file can cost a slot its saved talent but never corrupt it.
// Dependencies: engine/platform files and log, nlohmann-json; TalentData (core).
// Limitations: main thread only. Load once per process, before the first battle, into the
// list the weapons read: it overwrites in place and never resizes.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "game/core/talent_data.h"

namespace engine {
class Files;
class Log;
}  // namespace engine

namespace game {

inline constexpr std::string_view kTalentFileName = "myTalentData.txt";

// Sane bounds of a loaded talent: beyond them a piece is refused.
inline constexpr float kMaxTalentMultiplier = 10.0f;
inline constexpr float kMinTalentPauseMultiplier = 0.1f;  // cooldownBonus, intervalBonus
inline constexpr int kMaxTalentNumBonus = 10;

// The file's text for `list`.
std::string talent_file_text(const MyTalentInventory& list);

// Writes the file; the files service has logged any failure.
std::error_code save_talent_file(engine::Files& files, const MyTalentInventory& list);

// Reads the file into `list`: no file leaves it as it is; piece k, when it passes, overwrites
// the members it has of slot k; a piece that fails leaves slot k alone and logs one error line
// naming the piece and why. Pieces past the last slot are ignored. Returns the number of
// slots overwritten.
int load_talent_file(engine::Files& files, MyTalentInventory& list, engine::Log& log);

// load_talent_file into GlobalToolBox::talentInventory, the first time this process asks
// (GlobalToolBox::talentFileMark); later calls do nothing.
void load_talent_file_once(engine::Files& files, engine::Log& log);

// The same over a text already read (the part of load_talent_file after the read).
int load_talent_text(std::string_view text, MyTalentInventory& list, engine::Log& log);

}  // namespace game
