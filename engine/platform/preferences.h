// engine/platform: persistent key-value store of 32-bit ints and UTF-8 strings.
// Shaped like a mobile preference store. A key holds one type at a time; setting it with
// the other type replaces it. Reading a key that is absent or holds the other type gives
// the empty value (0 or ""), never an error. Main thread only.
// Changes that must agree (a price and the level it buys) go inside one PreferencesBatch: a
// store that saves reaches the disk with all of them at once, or with none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::int32_t get_int(std::string_view key) const = 0;
    virtual std::string get_string(std::string_view key) const = 0;
    virtual bool has(std::string_view key) const = 0;

    virtual void set_int(std::string_view key, std::int32_t value) = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
    virtual void clear() = 0;

    // Batches nest; changes are saved when the outermost one ends. Reads see every change at
    // once, as outside a batch.
    void begin_batch() { ++batch_depth_; }
    void end_batch() {
        if (batch_depth_ > 0 && --batch_depth_ == 0) on_batch_end();
    }

protected:
    bool in_batch() const { return batch_depth_ > 0; }

private:
    // Saves what the batch changed; a store without a disk has nothing to do.
    virtual void on_batch_end() {}

    int batch_depth_ = 0;
};

// Opens a batch for the life of the scope.
class PreferencesBatch {
public:
    explicit PreferencesBatch(Preferences& prefs) : prefs_(prefs) { prefs_.begin_batch(); }
    ~PreferencesBatch() { prefs_.end_batch(); }
    PreferencesBatch(const PreferencesBatch&) = delete;
    PreferencesBatch& operator=(const PreferencesBatch&) = delete;

private:
    Preferences& prefs_;
};

}  // namespace engine
