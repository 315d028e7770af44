// game/core: spirit energy ("LQ" in saved progress), the currency every reward pays into and
// every purchase takes from. Each change saturates at the ends of the stored 32-bit range
// instead of wrapping, so no reward, however large, can turn a fortune into a debt.
#pragma once

#include <cstdint>

namespace engine {
class Preferences;
}

namespace game {

// Adds `amount` (negative to spend) to "LQ" and returns the value stored.
std::int32_t add_spirit_energy(engine::Preferences& prefs, std::int64_t amount);

}  // namespace game
