// engine/core: the range every number read from outside must lie in, as a table of
// fields per file, so a loader checks a value against its row before anything is sized,
// looped over or cast from it. Content loaders (game/content, the sprite and sound readers)
// and the settings file use it; docs/content.md lists the bounds and why.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct FieldRange {
    std::string_view field;  // the key as written in the file
    double lo;
    double hi;
    bool above_lo = false;  // lo itself is out: for quantities that must be positive
};

// NaN and the infinities never are.
inline bool in_range(const FieldRange& r, double value) {
    return (r.above_lo ? value > r.lo : value >= r.lo) && value <= r.hi;
}

// The row of `field`, or nullptr when the table has none (a loader treats that as its own
// fault: every number it reads must have a range).
inline const FieldRange* find_range(std::span<const FieldRange> table, std::string_view field) {
    for (const FieldRange& r : table) {
        if (r.field == field) return &r;
    }
    return nullptr;
}

// A number as a reader of the file would write it: whole numbers without a fraction or an
// exponent (2000000000, not 2e+09).
inline std::string format_number(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<long long>(v));
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// nullopt when in range, else "<value> is out of range <lo>..<hi>" (with "above" before an
// excluded lo).
inline std::optional<std::string> range_fault(const FieldRange& r, double value) {
    if (in_range(r, value)) return std::nullopt;
    return format_number(value) + " is out of range " + (r.above_lo ? "above " : "") +
           format_number(r.lo) + ".." + format_number(r.hi);
}

// The same for a list's length, checked before any entry is read: "<n> entries is out of
// range <lo>..<hi>".
inline std::optional<std::string> count_fault(const FieldRange& r, std::size_t n) {
    if (in_range(r, static_cast<double>(n))) return std::nullopt;
    return std::to_string(n) + " entries is out of range " + format_number(r.lo) + ".." +
           format_number(r.hi);
}

}  // namespace engine
