/*
 * Asks the player for a name and hides itself once one is saved. A confirmed entry is trimmed,
 * then checked, then stored; a refusal is shown as a toast and leaves the panel open. Trimming has
 * to come first, so that an entry of nothing but spaces is refused as empty.
 */
#include "game/frontend/user_name_controller.h"

#include "engine/core/utf8.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"

namespace game {
namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";  // U+3000

bool separator_or_control(char32_t c) {
    return c == U'-' || c == U'\'' || c == U'"' || c == U'+' || c == U':' || c < 0x20 ||
           c == 0x7F || (c >= 0x80 && c < 0xA0) || c == engine::utf8::kReplacement;
}

}  // namespace

void UserNameController::on_create() {
    if (GameContext::of(world()).preferences().has(keys::kPlayerName)) entity().set_active(false);
    if (nameInputField) nameInputField->set_character_limit(kMaxNameLength);
}

std::string UserNameController::Trimmed(std::string_view name) {
    // Repeats until a pass cuts nothing, because the two kinds of space can alternate: with
    // ordinary, full-width, ordinary in front of a name, the first pass removes two and the second
    // the last. Spaces inside the name stay.
    for (bool cut = true; cut;) {
        cut = false;
        for (std::string_view space : {std::string_view(" "), kFullWidthSpace}) {
            if (name.starts_with(space)) {
                name.remove_prefix(space.size());
                cut = true;
            }
            if (name.ends_with(space)) {
                name.remove_suffix(space.size());
                cut = true;
            }
        }
    }
    return std::string(name);
}

std::string_view UserNameController::Refusal(std::string_view name) {
    if (name.empty()) return "您还没输入呢";
    for (char32_t c : engine::utf8::decode(name)) {
        if (separator_or_control(c)) return "不支持特殊字符";
    }
    // Counts characters, not bytes: twelve Chinese characters take 36 bytes in UTF-8 and still
    // pass.
    if (engine::utf8::length(name) > kMaxNameLength) return "昵称最多12个字";
    return {};
}

void UserNameController::NameConfirm() {
    const std::string name = Trimmed(nameInputField ? nameInputField->text() : std::string());
    if (const std::string_view refusal = Refusal(name); !refusal.empty()) {
        GlobalToolBox::MyToast(world(), refusal);
        return;
    }
    GameContext::of(world()).preferences().set_string(keys::kPlayerName, name);
    entity().set_active(false);
}

}  // namespace game
