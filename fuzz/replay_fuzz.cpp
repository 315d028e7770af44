// The replay reader (engine/replay): a replay is a file a player hands over, so any bytes may
// come. What it accepts must encode back to a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/replay/replay.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine::replay;
    Replay replay;
    try {
        replay = parse(fuzz::text_of(data, size));
    } catch (const ReplayError&) {
        return 0;
    }
    engine::replay::Frame previous;
    const std::string again = file_start() + encode_header_block(replay.header) +
                              encode_frames_block(0, replay.frames, previous) +
                              encode_end_block(replay.frames.size());
    Replay reread;
    try {
        reread = parse(again);
    } catch (const ReplayError&) {
        fuzz::require(false, "what was read encodes to a file that reads");
    }
    fuzz::require(reread.header == replay.header, "the header reads back the same");
    fuzz::require(reread.frames == replay.frames, "the frames read back the same");
    fuzz::require(!reread.cut_short, "a whole file is not cut short");
    return 0;
}
