// game/online: the progress record on the game server, the upgrade notice and the hand-over.
//
// Purpose: DateUpload sends the four progress values ("NightLevel", "LQ", "PlayerLevel",
// "GlobalExpSpeedLevel"); IsUpgrade shows the upgrade notice when the server answers "1";
// InheritData overwrites the local progress with the server's record for this device, without
// asking, and shows the new night on the menu.
// Dependencies: the game server's requests (core), saved progress keys and their ranges.
// Limitations: a part of the hand-over that does not parse, or that the key cannot hold (a
// night past 400, a negative spirit energy, ...), leaves that key as it was; the others are
// still written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/widgets.h"

namespace game {

class DataUploadController : public engine::Cloneable<DataUploadController> {
public:
    engine::EntityRef UpgradeNotice;
    engine::Ref<engine::Text> NightLevelText;

    void DateUpload();
    void IsUpgrade();
    void IsUpgradeResult(const std::string& result);
    void InheritData();
    void InheritDataResult(const std::string& result);
};

// `text` as a plain 32-bit decimal ("-" allowed in front), or nullopt.
std::optional<int> parse_int32(std::string_view text);

}  // namespace game
