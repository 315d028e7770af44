/*
 * Uses one input in three roles: as a request target, as a player name and as a path parameter.
 * After each use it checks a property of the result through require, which aborts on failure. The
 * last two calls have no check of their own and only have to return normally.
 */
#include "protocol/fuzz/fuzz_entry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/protocol.h"

namespace protocol {
namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        // abort, unlike assert, still works in builds that define NDEBUG.
        std::abort();
    }
}

bool name_is_clean(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Looks at single bytes only: bytes from 0x80 up pass, so malformed UTF-8 is not noticed
        // here.
        if (c == ':' || c == '+' || c == '-' || b < 0x20 || b == 0x7F) return false;
    }
    return true;
}

}  // namespace

void fuzz_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const Request r = parse_request(input);
    if (r.kind == RequestKind::Night || r.kind == RequestKind::Boss) {
        require(name_is_clean(r.name), "parsed name is clean");
        require(clean_name(r.name) == r.name, "cleaning is idempotent");
    }
    if (!r.device.empty()) require(valid_device_id(r.device), "device id checked");

    // Any text, as a name, survives the ranking text unchanged once cleaned.
    const std::string name = clean_name(input);
    require(name_is_clean(name), "clean_name output is clean");
    // The text is "name:7-name:0+name:1", so a separator left in the name would change the counts
    // below.
    const auto blocks = parse_ranking(build_ranking({{{name, "7"}, {name, "0"}}, {{name, "1"}}}));
    require(blocks.size() == 2 && blocks[0].size() == 2 && blocks[1].size() == 1,
            "ranking shape survives");
    require(blocks[0][0].name == name && blocks[1][0].value == "1", "ranking entry survives");

    // Splitting a built path gives back every value, "-" and "%" included.
    const std::string path = build_path("", {input, "x", input});
    // With an empty prefix the path is parameters only; empty input gives "-x-", which must still
    // split into three.
    const auto parts = split_params(path);
    require(parts && parts->size() == 3 && (*parts)[0] == input && (*parts)[2] == input,
            "path round trip");

    (void)parse_ranking(input);
    (void)split_params(input);
}

}  // namespace protocol
