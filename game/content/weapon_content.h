// game/weapons: the weapon and buff records of content/weapons.json.
//
// Purpose: one file holds the twelve weapon records (levels 0-4), the twelve buff records
// (levels 0-2), the filler card and the twelve equipped-talent slots a fresh install starts
// with. Loading checks every field and the pairings (weapon N names buff B exactly when B
// names N) and names the file and field of the first fault.
// Dependencies: nlohmann-json; SwordDate, TalentData.
// Limitations: sprite names are not checked here (no logic draws a record's icon).
#pragma once

#include <optional>
#include <string>

#include "game/content/sword_date.h"
#include "game/core/talent_data.h"

namespace game {

inline constexpr int kWeaponCount = 12;
inline constexpr int kBuffCount = 12;
inline constexpr int kWeaponLevels = 5;  // level 4 is the evolved one
inline constexpr int kBuffLevels = 3;
inline constexpr int kFirstBuffNo = 100;
inline constexpr int kFirstExtraNo = 200;

struct WeaponContent {
    Inventory SwordIntro;               // weapon N at entry N
    Inventory buffInventory;            // buff 100 + k at entry k
    SwordDate bloodData;                // the filler card
    MyTalentInventory talentInventory;  // slot N belongs to weapon N
};

// Parses weapons.json text. `file` names it in errors. On a fault: nullopt, and `error`
// reads "<file>: <field>: <what is wrong>".
std::optional<WeaponContent> parse_weapon_content(const std::string& json_text,
                                                  const std::string& file, std::string& error);

// Reads and parses <dir>/weapons.json.
std::optional<WeaponContent> load_weapon_content(const std::string& dir, std::string& error);

}  // namespace game
