/*
 * Gives each ad event kind its enumerator's name as a string literal, which callers must not free.
 */
#include "engine/platform/rewarded_ads.h"

namespace engine {

const char* to_string(AdEventKind kind) {
    switch (kind) {
        case AdEventKind::Loaded:
            return "Loaded";
        case AdEventKind::LoadFailed:
            return "LoadFailed";
        case AdEventKind::Started:
            return "Started";
        case AdEventKind::Ended:
            return "Ended";
        case AdEventKind::PlayFailed:
            return "PlayFailed";
        case AdEventKind::Reward:
            return "Reward";
        case AdEventKind::Clicked:
            return "Clicked";
        case AdEventKind::Closed:
            return "Closed";
    }
    // Reached only by a value that is no enumerator; without a default label, compilers can warn
    // about a kind lacking its case.
    return "?";
}

}  // namespace engine
