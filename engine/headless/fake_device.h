// engine/headless: a Device with fixed values that tests may change.
#pragma once

#include <string>
#include <utility>

#include "engine/platform/device.h"

namespace engine {

// Holds three strings in memory and returns copies of them, so a setter's change shows in the next
// getter call but not in strings already handed out.
class FakeDevice final : public Device {
public:
    std::string device_id() const override { return device_id_; }
    std::string package_id() const override { return package_id_; }
    std::string product_name() const override { return product_name_; }

    void set_device_id(std::string id) { device_id_ = std::move(id); }
    void set_package_id(std::string id) { package_id_ = std::move(id); }
    void set_product_name(std::string name) { product_name_ = std::move(name); }

private:
    // The defaults let a test use the device without calling a setter first.
    std::string device_id_ = "0123456789abcdef0123456789abcdef";
    std::string package_id_ = "com.vantorel.game";
    std::string product_name_ = "Vantorel";
};

}  // namespace engine
