// game/frontend: the one-time nickname entry on the boss screen. The leaderboards show the
// name, and the night upload sends a player without one here.
//
// Purpose: hidden at once when "PlayerName" is saved (the name is entered once, never
// changed); NameConfirm() checks the field's text and stores it.
// Limitations: the name is trimmed of spaces and refused when empty ("您还没输入呢"), longer
// than kMaxNameLength code points ("昵称最多12个字"), or holding a character the leaderboard
// texts use as separators or cannot show: - ' " + : and control characters ("不支持特殊字符").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"
#include "engine/ui/input_field.h"

namespace game {

class UserNameController : public engine::Cloneable<UserNameController> {
public:
    static constexpr std::size_t kMaxNameLength = 12;

    engine::Ref<engine::InputField> nameInputField;

    // Bound to the panel's confirm button.
    void NameConfirm();

    // Why `name` (already trimmed) cannot be stored, as the player is told; empty when it can.
    static std::string_view Refusal(std::string_view name);
    // `name` without leading and trailing spaces (ASCII and the full-width U+3000).
    static std::string Trimmed(std::string_view name);

private:
    void on_create() override;
};

}  // namespace game
