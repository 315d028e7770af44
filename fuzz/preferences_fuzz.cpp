// The preferences file as FilePreferences reads it (decode_preferences, docs/preferences.md).
// What decodes must survive a save and a reload unchanged: the decoder only lets through what
// the encoder writes back exactly (int32s, and strings the JSON reader checked as UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/preference_map.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const auto map = engine::decode_preferences(fuzz::text_of(data, size), why);
    if (!map) {
        fuzz::require(!why.empty(), "a refused file says why");
        return 0;
    }
    const std::string saved = engine::encode_preferences(*map);
    std::string again_why;
    const auto again = engine::decode_preferences(saved, again_why);
    fuzz::require(again.has_value(), "a saved map reads back");
    fuzz::require(again->values() == map->values(), "a saved map reads back unchanged");
    fuzz::require(engine::encode_preferences(*again) == saved, "saving is stable");
    return 0;
}
