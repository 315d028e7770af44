// The settings file through load_settings, from a real file as the game reads it
// (docs/settings.md): nothing here may fail, whatever the file holds.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "engine/platform/settings.h"
#include "fuzz/fuzz_check.h"

namespace {

// One file per process (libFuzzer's -jobs and -workers run several at once), gone at exit.
// In memory where there is a tmpfs: ext4 flushes a truncated file on close, 4 ms an input.
struct ScratchFile {
    std::filesystem::path path =
        folder() / ("vantorel-fuzz-settings-" + std::to_string(getpid()) + ".json");
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    static std::filesystem::path folder() {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }
};

const std::filesystem::path& file() {
    static const ScratchFile scratch;
    return scratch.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::CountingLog log;
    const engine::Settings s =
        engine::load_settings(file(), log, [](const std::string&) { return std::nullopt; });
    fuzz::require(s.server_url.empty() || s.server_url.back() != '/',
                  "the server address has no trailing '/'");
    fuzz::require(s.log_url.empty() || s.log_url.back() != '/',
                  "the log address has no trailing '/'");
    for (const double t : {s.http_timeouts.connect_seconds, s.http_timeouts.total_seconds})
        fuzz::require(std::isfinite(t) && t > 0, "time-outs are finite and positive");
    fuzz::require(!engine::describe(s).empty(), "settings describe themselves");
    return 0;
}
