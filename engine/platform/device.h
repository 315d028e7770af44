// engine/platform: what the game knows about the device and the installed application.
// The device id identifies the player's progress on the game server, so it must stay the
// same across launches; it is 32 lowercase hex digits with no '-', because the server's
// request paths use '-' as a separator.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Files;

class Device {
public:
    virtual ~Device() = default;
    virtual std::string device_id() const = 0;
    virtual std::string package_id() const = 0;    // e.g. "com.example.game"
    virtual std::string product_name() const = 0;  // the name shown to players
};

bool is_valid_device_id(std::string_view id);

// A fresh id from the system's random source.
std::string make_random_device_id();

// For platforms without an id of their own: reads "device_id" from the data directory, or
// makes one and stores it there. A stored value that is not a valid id is replaced. If the
// new id cannot be stored it is still returned (and the failure logged by files), so this
// launch is consistent; the next one will make another.
std::string load_or_make_device_id(Files& files);

inline constexpr std::string_view kDeviceIdFileName = "device_id";

}  // namespace engine
