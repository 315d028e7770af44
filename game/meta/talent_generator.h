// game/meta: rolling a batch of talents, shared by every panel that hands talents out (the
// endless stage's end panel and the main screen's ad draw).
//
// Purpose: TalentGenerator makes `minutes` talents for the weapon list it is given, each a
// grade (better with more minutes), a weapon drawn from all twelve, the grade's bonuses and
// exactly three description lines, sorted best grade first.
// Dependencies: engine random and grid layout; TalentData (core), the weapon records (content).
// Limitations: a value object over references: the weapon list, the slot pictures, the grid
// and the random source must outlive it. Integer draws are inclusive at both ends here,
// U(a..b) = random.range(a, b + 1).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/content/sword_date.h"
#include "game/core/talent_data.h"

namespace engine {
class GridLayout;
}

namespace game {

inline constexpr int kTalentGrades = 3;

// Name colours by grade: green, purple, orange.
inline constexpr std::array<engine::Color, kTalentGrades> kTalentTextColors{{
    {10.0f / 255.0f, 143.0f / 255.0f, 8.0f / 255.0f, 1.0f},
    {115.0f / 255.0f, 35.0f / 255.0f, 132.0f / 255.0f, 1.0f},
    {230.0f / 255.0f, 74.0f / 255.0f, 25.0f / 255.0f, 1.0f},
}};

// A batch of more than this many talents gets the small cells.
inline constexpr int kMinutesBeforeSmallCells = 25;
// The slot cells of a long run's batch on the 1080 x 1920 canvas; see docs/talents.md.
inline constexpr engine::Vec2 kSmallTalentCell{120.0f, 120.0f};

// The grade a roll r of U(0..99) gives after m minutes.
int grade_for_roll(int minutes, int r);

// A bonus as the whole percentage its description shows: (v - 1) x 100 for a multiplier
// above 1, (1 - v) x 100 below 1, computed in floats and rounded half to even.
int multiplier_percent(float v);
// v x 100, rounded the same way (a probability).
int probability_percent(float v);

class TalentGenerator {
public:
    // `slotGrid` may be null (no grid to shrink).
    TalentGenerator(const Inventory& SwordIntro,
                    const std::array<std::string, kTalentGrades>& slotImages,
                    engine::GridLayout* slotGrid, engine::Random& random, int minutes);

    const std::array<engine::Color, kTalentGrades> textColors = kTalentTextColors;

    std::vector<TalentData> CreateTalent();
    int CreateGrade();
    float CreateDamageBonus(int level);
    int CreateNumBonus(int level);
    float CreatePercentageBonus(int level, int per);
    float CreatePercentageBonusForSecond(int level, int per);
    TalentData CreateTalentData();

private:
    int U(int a, int b) { return random_.range(a, b + 1); }

    const Inventory& SwordIntro_;
    const std::array<std::string, kTalentGrades>& slotImages_;
    engine::GridLayout* slotGrid_;
    engine::Random& random_;
    int minutes_;
};

}  // namespace game
