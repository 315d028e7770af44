// game/player: what the run has taken - item number -> level index, in the order first
// taken. The player and the level-up offer each keep one.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace game {

// Item number -> level index, enumerated in the order the items were first taken.
class SkillLevels {
public:
    using Entry = std::pair<int, int>;

    bool contains(int No) const { return find(No) != nullptr; }
    // The level of No, or -1 when it is not owned.
    int level_of(int No) const {
        const Entry* e = find(No);
        return e ? e->second : -1;
    }
    // Adds No at level 0, or raises it by one; returns the new level.
    int take(int No) {
        for (Entry& e : entries_) {
            if (e.first == No) return ++e.second;
        }
        entries_.emplace_back(No, 0);
        return 0;
    }
    void set(int No, int level) {
        for (Entry& e : entries_) {
            if (e.first == No) {
                e.second = level;
                return;
            }
        }
        entries_.emplace_back(No, level);
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    const Entry* find(int No) const {
        for (const Entry& e : entries_) {
            if (e.first == No) return &e;
        }
        return nullptr;
    }
    std::vector<Entry> entries_;
};

}  // namespace game
