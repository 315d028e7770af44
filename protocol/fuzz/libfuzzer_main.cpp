/*
 * Passes each libFuzzer input to fuzz_one, whose abort reports a failure.
 */
#include <cstddef>
#include <cstdint>

#include "protocol/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    protocol::fuzz_one(data, size);
    return 0;
}
