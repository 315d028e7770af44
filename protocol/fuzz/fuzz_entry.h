// protocol/fuzz: the one entry both the libFuzzer target and the corpus replay call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

// Parses data as a request target and checks what must hold for any input; aborts when a
// check fails, so the fuzzer and the replay both report it.
void fuzz_one(const std::uint8_t* data, std::size_t size);

}  // namespace protocol
