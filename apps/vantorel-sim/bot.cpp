#include "bot.h"

namespace sim {

Bot::Bot(std::uint64_t seed) : seed_(seed) {}

engine::Vec2 Bot::steer(const engine::World& /*world*/) { return {}; }

}  // namespace sim
