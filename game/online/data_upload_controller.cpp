/*
 * Exchanges the saved progress with the game server and shows the upgrade notice. The table kParts
 * drives both directions: DateUpload writes the values in its order and InheritDataResult reads
 * them back by position, so reordering it breaks the format shared with the server. IsUpgrade and
 * InheritData only start a request; the reply arrives later in the matching Result method.
 */
#include "game/online/data_upload_controller.h"

#include <charconv>
#include <climits>
#include <vector>

#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"
#include "protocol/protocol.h"

namespace game {
namespace {

struct Part {
    std::string_view key;
    int most;  // the largest value the key holds; the least is 0
};

// The hand-over's four parts, in the order the server sends them.
constexpr Part kParts[] = {{keys::kNightLevel, kMaxNightLevel},
                           {keys::kLQ, INT_MAX},
                           {keys::kPlayerLevel, kMaxPlayerLevel},
                           {keys::kGlobalExpSpeedLevel, kMaxExpSpeedLevel}};

}  // namespace

std::optional<int> parse_int32(std::string_view text) {
    int v = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, v);
    // Refuses an empty text, a number beyond int such as "3000000000", and anything left after the
    // digits, as in "12x".
    if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
    return v;
}

void DataUploadController::DateUpload() {
    GameContext& ctx = GameContext::of(world());
    const engine::Preferences& prefs = ctx.preferences();
    std::string params = protocol::build_path("", {ctx.services().device.device_id()});
    // Each value brings its own leading dash: 3, 120, 7 and 2 append "-3-120-7-2" after the device
    // id.
    for (const Part& p : kParts) params += "-" + std::to_string(prefs.get_int(p.key));
    ctx.log().info("dataupload" + params);
    start(fire_and_forget_request(ctx.services(), ctx.services().settings.server_url +
                                                      std::string(protocol::kStorePath) + params));
}

void DataUploadController::IsUpgrade() {
    engine::Services& s = GameContext::of(world()).services();
    // The reply may come after this component is gone; the callback then finds the reference empty
    // and does nothing.
    engine::Ref<DataUploadController> self(*this);
    start(request_with_reply(s, s.settings.server_url + std::string(protocol::kUpgradePath),
                             [self](const std::string& r) {
                                 if (self) self->IsUpgradeResult(r);
                             }));
}

void DataUploadController::IsUpgradeResult(const std::string& result) {
    if (result == "1" && UpgradeNotice) UpgradeNotice->set_active(true);
}

void DataUploadController::InheritData() {
    engine::Services& s = GameContext::of(world()).services();
    engine::Ref<DataUploadController> self(*this);
    start(request_with_reply(
        s, s.settings.server_url + protocol::build_path(protocol::kInheritPath, {s.device.device_id()}),
        [self](const std::string& r) {
            if (self) self->InheritDataResult(r);
        }));
}

void DataUploadController::InheritDataResult(const std::string& result) {
    // These replies carry no record, and a text without a dash cannot hold four parts, so the
    // saved progress stays untouched.
    if (result == "Error" || result == "0" || result == "1" ||
        result.find('-') == std::string::npos)
        return;
    std::vector<std::string_view> parts;
    std::string_view rest = result;
    // Every dash separates, a minus sign included: "3--5-7-2" yields five pieces and is refused as
    // a whole. The pieces are views into result and copy nothing.
    for (std::size_t at; (at = rest.find('-')) != std::string_view::npos; rest.remove_prefix(at + 1))
        parts.push_back(rest.substr(0, at));
    parts.push_back(rest);
    // The count is checked before the first write, so a record of the wrong length changes no key.
    if (parts.size() != std::size(kParts)) return;
    engine::Preferences& prefs = GameContext::of(world()).preferences();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::optional<int> v = parse_int32(parts[i]);
        // What the key cannot hold is not stored: the record is outside input.
        if (v && *v >= 0 && *v <= kParts[i].most) prefs.set_int(kParts[i].key, *v);
        // The label reads the preference back, so it shows the old night when the new one was
        // refused. The stored level counts from 0: a 4 shows as night 5.
        if (i == 0 && NightLevelText)
            NightLevelText->set_text("第 " + std::to_string(saved_night_level(prefs) + 1) +
                                     "/15 夜");
    }
}

}  // namespace game
