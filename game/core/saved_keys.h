// game/core: the keys of everything the game remembers between launches, apart from the
// talent file, as constants, so no caller misspells one. Types and meanings are in
// docs/preferences.md; an absent int reads 0, an absent string "".
#pragma once

#include <string_view>

namespace game::keys {

inline constexpr std::string_view kNightLevel = "NightLevel";    // int
inline constexpr std::string_view kLQ = "LQ";                    // int, spirit energy
inline constexpr std::string_view kPlayerLevel = "PlayerLevel";  // int
inline constexpr std::string_view kGlobalExpSpeedLevel = "GlobalExpSpeedLevel";  // int
inline constexpr std::string_view kNetWorkDate = "NetWorkDate";                  // "yyyy-MM-dd"
inline constexpr std::string_view kNetWorkDateTalent = "NetWorkDateTalent";      // "yyyy-MM-dd"
inline constexpr std::string_view kQDNums = "QDNums";                            // int, 0..5
inline constexpr std::string_view kLocalTime = "LocalTime";                      // "HH:mm:ss"
inline constexpr std::string_view kIsHitDisplay = "IsHitDisplay";                // int, 0 = shown
inline constexpr std::string_view kEndlessSurviveTime = "EndlessSurviveTime";    // int, minutes
inline constexpr std::string_view kBossReduceHp = "BossReduceHp";                // string, int64
inline constexpr std::string_view kPlayerName = "PlayerName";                    // string
inline constexpr std::string_view kTalentQDNums = "TalentQDNums";                // int, 0..5
inline constexpr std::string_view kIsSoundEffect = "IsSoundEffect";              // int, 0 = on
inline constexpr std::string_view kIsSparklingWhite = "IsSparklingWhite";        // int, 0 = flash
inline constexpr std::string_view kIsFiveExp = "IsFiveExp";                      // int, 1 = on
inline constexpr std::string_view kIsScreenShake = "IsScreenShake";              // int, 0 = shake
// The readability panel's, ours beside the above.
inline constexpr std::string_view kTextSize = "TextSize";          // int, 100 / 125 / 150 %
inline constexpr std::string_view kIsColourSafe = "IsColourSafe";  // int, 1 = safe palette
inline constexpr std::string_view kIsFlashLimit = "IsFlashLimit";  // int, 1 = limited

}  // namespace game::keys
