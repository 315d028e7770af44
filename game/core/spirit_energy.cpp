#include "game/core/spirit_energy.h"

#include <algorithm>
#include <limits>

#include "engine/platform/preferences.h"
#include "game/core/saved_keys.h"

namespace game {

std::int32_t add_spirit_energy(engine::Preferences& prefs, std::int64_t amount) {
    using Limits = std::numeric_limits<std::int32_t>;
    // An amount beyond twice the range changes nothing more, and the sum stays in 64 bits.
    const std::int64_t clamped_amount =
        std::clamp<std::int64_t>(amount, 2 * static_cast<std::int64_t>(Limits::min()),
                                 2 * static_cast<std::int64_t>(Limits::max()));
    const std::int64_t sum = static_cast<std::int64_t>(prefs.get_int(keys::kLQ)) + clamped_amount;
    const auto stored =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, Limits::min(), Limits::max()));
    prefs.set_int(keys::kLQ, stored);
    return stored;
}

}  // namespace game
