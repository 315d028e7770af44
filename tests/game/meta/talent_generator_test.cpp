// Rolling talents: the grade by minutes, the bonus ranges by grade, the three lines and their
// whole percentages, the batch's size, order and cell size.
#include "game/meta/talent_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"
#include "game/meta/endless_panel_screen.h"

namespace {

using game::TalentData;
using game::TalentGenerator;

// The position in this array is the grade, so a talent's sprite shows which grade picked it.
const std::array<std::string, 3> kImages{"img0", "img1", "img2"};

class TalentGeneratorTest : public ::testing::Test {
protected:
    // The grid may be null, which most tests use since only a whole batch needs to set a cell
    // size.
    TalentGenerator make(int minutes, engine::GridLayout* grid = nullptr) {
        return TalentGenerator(weapons, kImages, grid, random, minutes);
    }

    game::Inventory weapons = test::shipped_weapons();
    // A fixed seed makes the draws the same on each run, so the tolerances on shares and the
    // checks that each value turns up do not fail by chance from one run to the next.
    engine::Random random{20240611};
};

TEST(GradeRule, EachThresholdFallsWhereTheRollSaysByMinutes) {
    struct Case {
        int minutes, roll, grade;
    };
    // Each limit is tried on both sides. At 5 minutes grade 1 ends at 15 + 5 = 20, so 19 gives 1
    // and 20 gives 0. At 10 minutes it ends at 2 * 10 + 15 = 35, and at 30 minutes at 75. Without
    // the cap, minute 31 with roll 30 would give grade 2 and not 1.
    const Case cases[] = {
        // Under ten minutes no grade 2: grade 1 below 15 + m.
        {0, 0, 1},
        {0, 14, 1},
        {0, 15, 0},
        {5, 19, 1},
        {5, 20, 0},
        {9, 0, 1},
        {9, 23, 1},
        {9, 24, 0},
        {9, 99, 0},
        // From ten on, grade 2 below m and grade 1 below 2m + 15.
        {10, 0, 2},
        {10, 9, 2},
        {10, 10, 1},
        {10, 34, 1},
        {10, 35, 0},
        {30, 29, 2},
        {30, 30, 1},
        {30, 74, 1},
        {30, 75, 0},
        {30, 99, 0},
        // Past thirty minutes the odds stay at thirty's.
        {31, 29, 2},
        {31, 30, 1},
        {90, 74, 1},
        {90, 75, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("m " + std::to_string(c.minutes) + " r " + std::to_string(c.roll));
        EXPECT_EQ(game::grade_for_roll(c.minutes, c.roll), c.grade);
    }
}

// The same rule through the generator's own draws: the shares come out as the rule's odds.
TEST_F(TalentGeneratorTest, GradesComeWithTheOddsOfTheirMinutes) {
    struct Case {
        int minutes;
        std::array<double, 3> share;
    };
    // These are the widths of the roll bands over 100. At 10 minutes rolls 0 to 9 give 0.10 for
    // grade 2, 10 to 34 give 0.25 for grade 1, and the rest leave 0.65. The row for 60 minutes
    // repeats the one for 30 because of the cap.
    const Case cases[] = {{5, {0.80, 0.20, 0.0}},
                          {10, {0.65, 0.25, 0.10}},
                          {30, {0.25, 0.45, 0.30}},
                          {60, {0.25, 0.45, 0.30}}};
    constexpr int kDraws = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        TalentGenerator g = make(c.minutes);
        std::array<int, 3> seen{};
        for (int i = 0; i < kDraws; ++i) {
            const int grade = g.CreateGrade();
            // The grade indexes the counters, so a value outside 0 to 2 must stop the test before
            // the increment.
            ASSERT_GE(grade, 0);
            ASSERT_LE(grade, 2);
            ++seen[static_cast<std::size_t>(grade)];
        }
        // With 20000 draws a share strays by about 0.0035 as one standard deviation at most, so
        // 0.015 leaves room for chance while still catching odds that are off by a few points.
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(seen[k] / double(kDraws), c.share[k], 0.015) << "grade " << k;
        }
        // The tolerance would let a few hundred grade 2 talents through, so a share of zero is
        // checked exactly.
        if (c.share[2] == 0.0) {
            EXPECT_EQ(seen[2], 0);
        }
    }
}

TEST_F(TalentGeneratorTest, BonusesStayInTheirGradesRangesAndReachBothEnds) {
    TalentGenerator g = make(30);
    struct Range {
        float lo, hi;
    };
    // grade -> [lo, hi]; grade 3 stands for anything that is not a grade.
    const std::map<int, Range> damage{{0, {1.01f, 1.30f}},
                                      {1, {1.31f, 1.50f}},
                                      {2, {1.51f, 2.00f}},
                                      {3, {1.0f, 1.0f}},
                                      {-1, {1.0f, 1.0f}}};
    const std::map<int, std::set<int>> count{{0, {0}}, {1, {1, 2}}, {2, {2, 3}}, {-1, {0}}};
    const std::map<int, Range> holy{{0, {0, 0}}, {1, {0, 0}}, {2, {0.01f, 0.30f}}, {-1, {0, 0}}};
    const std::map<int, Range> second{
        {0, {0, 0}}, {1, {0.01f, 0.30f}}, {2, {0.01f, 0.30f}}, {-1, {0, 0}}};
    constexpr int kDraws = 4000;
    // The smallest and largest of many draws must equal the two ends, which shows both that
    // nothing falls outside the range and that neither end is cut off by one. EXPECT_FLOAT_EQ
    // allows for the rounding in how a bonus is put together.
    auto covers = [&](const char* what, int grade, Range r, auto draw) {
        SCOPED_TRACE(std::string(what) + " grade " + std::to_string(grade));
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < kDraws; ++i) {
            const float v = draw();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_FLOAT_EQ(lo, r.lo);
        EXPECT_FLOAT_EQ(hi, r.hi);
    };
    for (const auto& [grade, r] : damage)
        covers("damage", grade, r, [&] { return g.CreateDamageBonus(grade); });
    // The second argument is the highest percentage: 30 tops out at 0.30 here, and the separate
    // call with 100 reaches 1.0. Below grade 2 the result is 0 whatever the limit.
    for (const auto& [grade, r] : holy)
        covers("holy", grade, r, [&] { return g.CreatePercentageBonus(grade, 30); });
    for (const auto& [grade, r] : second)
        covers("second", grade, r, [&] { return g.CreatePercentageBonusForSecond(grade, 30); });
    covers("holy 100", 2, {0.01f, 1.0f}, [&] { return g.CreatePercentageBonus(2, 100); });
    for (const auto& [grade, values] : count) {
        SCOPED_TRACE("count grade " + std::to_string(grade));
        std::set<int> seen;
        std::map<int, int> times;
        for (int i = 0; i < kDraws; ++i) {
            const int n = g.CreateNumBonus(grade);
            seen.insert(n);
            ++times[n];
        }
        // Comparing whole sets catches a count that should not occur as well as one that is never
        // drawn.
        EXPECT_EQ(seen, values);
        // Grade 1 gives two about 29 times in 100, grade 2 gives three about 19 times in 100.
        if (grade == 1) {
            EXPECT_NEAR(times[2] / double(kDraws), 0.29, 0.025);
        }
        if (grade == 2) {
            EXPECT_NEAR(times[3] / double(kDraws), 0.19, 0.025);
        }
    }
}

// Every value a draw can make shows as the integer drawn: the float arithmetic never rounds
// a percentage to its neighbour.
TEST(TalentPercent, EveryDrawnIntegerReadsBackAsItself) {
    for (int u = 0; u <= 100; ++u) {
        SCOPED_TRACE(u);
        // A fraction such as 0.29 is not exact in a float, so 1.29 - 1 times 100 may land just
        // under 29, and cutting off the decimals could show 28. Both directions are tried because
        // 1.29 and 0.71 must each read as 29.
        const float part = static_cast<float>(u) / 100.0f;
        EXPECT_EQ(game::multiplier_percent(1.0f + part), u);
        EXPECT_EQ(game::multiplier_percent(1.0f - part), u);
        EXPECT_EQ(game::probability_percent(part), u);
    }
}

TEST(TalentPercent, HalvesRoundToEven) {
    // Each product is exact in floats.
    EXPECT_EQ(game::probability_percent(0.125f), 12);
    // 0.375 * 100 is 37.5 and goes up to 38, while 0.625 * 100 is 62.5 and goes down to 62: a half
    // goes to the even neighbour. As a multiplier 0.625 is a cut of 37.5 and also shows 38.
    EXPECT_EQ(game::probability_percent(0.375f), 38);
    EXPECT_EQ(game::probability_percent(0.625f), 62);
    EXPECT_EQ(game::multiplier_percent(1.125f), 12);
    EXPECT_EQ(game::multiplier_percent(0.625f), 38);
}

// What each weapon's second and third lines say and which field each sets.
struct WeaponLines {
    const char* second;  // text before the value
    const char* third;
    float TalentData::*second_field;  // null: numBonus
    float TalentData::*third_field;
};

// The position is the weapon's index, so the order must match the shipped weapons. Entry 8 stops
// after its prefix because a probability line puts its number in the middle of the sentence.
const std::array<WeaponLines, 12> kLines{{
    {"数量增加", "圣·维持时间增加", nullptr, &TalentData::holdTimeBonus},
    {"数量增加", "圣·弹道速度增加", nullptr, &TalentData::speedBonus},
    {"维持时间增加", "圣·攻击范围增加", &TalentData::holdTimeBonus, &TalentData::rangeBonus},
    {"数量增加", "圣·攻击间隔缩短", nullptr, &TalentData::intervalBonus},
    {"攻击范围增加", "圣·冷却时间缩短", &TalentData::rangeBonus, &TalentData::cooldownBonus},
    {"数量增加", "圣·弹道速度增加", nullptr, &TalentData::speedBonus},
    {"数量增加", "圣·攻击范围增加", nullptr, &TalentData::rangeBonus},
    {"数量增加", "圣·攻击范围增加", nullptr, &TalentData::rangeBonus},
    {"数量增加", "圣·", nullptr, &TalentData::probability},
    {"数量增加", "圣·弹道速度增加", nullptr, &TalentData::speedBonus},
    {"数量增加", "圣·攻击间隔缩短", nullptr, &TalentData::intervalBonus},
    {"攻击范围增加", "圣·飞剑数量增加", &TalentData::rangeBonus, &TalentData::numBonusPer},
}};

// Multipliers do nothing at 1, but a probability does nothing at 0.
float neutral(float TalentData::*field) {
    return field == &TalentData::probability ? 0.0f : 1.0f;
}

// A bonus as its line shows it, and that it is a whole percentage.
int shown_percent(const TalentData& t, float TalentData::*field) {
    const float v = t.*field;
    const int p = field == &TalentData::probability ? game::probability_percent(v)
                                                    : game::multiplier_percent(v);
    // Rounding alone would hide a bonus such as 12.4 percent, so the unrounded value must also lie
    // within a thousandth of the shown one. A multiplier under 1 is read as a reduction: 0.71
    // shows as 29.
    const float exact = field == &TalentData::probability ? v * 100.0f
                        : v >= 1.0f                       ? (v - 1.0f) * 100.0f
                                                          : (1.0f - v) * 100.0f;
    EXPECT_NEAR(exact, static_cast<float>(p), 1e-3f) << "not a whole percentage";
    return p;
}

TEST_F(TalentGeneratorTest, EachTalentCarriesItsWeaponsThreeLinesAndOnlyTheirBonuses) {
    ASSERT_EQ(weapons.SwrodIntroduction.size(), 12u);
    // Thirty minutes gives all three grades a good share, 25, 45 and 30 in 100, so that 3000 draws
    // can reach each weapon at each grade.
    TalentGenerator g = make(30);
    std::set<int> drawn;
    std::set<std::pair<int, int>> weapon_grades;
    for (int i = 0; i < 3000; ++i) {
        const TalentData t = g.CreateTalentData();
        SCOPED_TRACE("weapon " + std::to_string(t.index) + " grade " + std::to_string(t.level));
        // These checks are fatal because the weapon and grade go on to index the line table, the
        // images and the colours.
        ASSERT_GE(t.index, 0);
        ASSERT_LT(t.index, 12);
        ASSERT_GE(t.level, 0);
        ASSERT_LE(t.level, 2);
        drawn.insert(t.index);
        weapon_grades.insert({t.index, t.level});
        EXPECT_EQ(t.TalentName, weapons.at(t.index)->swordName);
        EXPECT_EQ(t.sprite, kImages[static_cast<std::size_t>(t.level)]);
        EXPECT_EQ(t.textColor, game::kTalentTextColors[static_cast<std::size_t>(t.level)]);
        ASSERT_EQ(t.Introducion.size(), 3u);

        EXPECT_EQ(t.Introducion[0],
                  "攻击增加" + std::to_string(shown_percent(t, &TalentData::damageBonus)) + "%");
        const WeaponLines& w = kLines[static_cast<std::size_t>(t.index)];
        if (w.second_field) {
            EXPECT_EQ(t.Introducion[1],
                      w.second + std::to_string(shown_percent(t, w.second_field)) + "%");
            EXPECT_EQ(t.numBonus, 0);
        } else {
            EXPECT_EQ(t.Introducion[1], "数量增加" + std::to_string(t.numBonus) + "(逐级增加)");
        }
        const std::string third = std::to_string(shown_percent(t, w.third_field));
        EXPECT_EQ(t.Introducion[2], w.third_field == &TalentData::probability
                                        ? "圣·" + third + "%概率多释放一次"
                                        : w.third + third + "%");
        // The grades' own odds: nothing holy below grade 2, no second bonus at grade 0.
        if (t.level < 2) {
            EXPECT_EQ(t.*w.third_field, neutral(w.third_field));
        }
        if (t.level == 0 && w.second_field) {
            EXPECT_EQ(t.*w.second_field, 1.0f);
        }
        // Fields neither line names stay neutral.
        for (float TalentData::*f :
             {&TalentData::speedBonus, &TalentData::holdTimeBonus, &TalentData::rangeBonus,
              &TalentData::cooldownBonus, &TalentData::intervalBonus, &TalentData::probability,
              &TalentData::numBonusPer}) {
            if (f != w.second_field && f != w.third_field) {
                EXPECT_EQ(t.*f, neutral(f));
            }
        }
    }
    EXPECT_EQ(drawn.size(), 12u) << "every weapon can be drawn";
    // Twelve weapons at three grades make 36 pairs, so no weapon may be tied to a grade.
    EXPECT_EQ(weapon_grades.size(), 36u) << "every weapon at every grade";
}

TEST_F(TalentGeneratorTest, ABatchHasOneTalentAMinuteBestFirstAndSmallCellsPastTwentyFive) {
    const engine::Vec2 normal{150.0f, 150.0f};
    struct Case {
        int minutes;
        std::size_t size;
        engine::Vec2 cell;
    };
    // A negative time counts as none and gives an empty batch. At 25 the grid keeps the size it
    // was given, and at 26 it gets the small one.
    const Case cases[] = {{-3, 0, normal},
                          {0, 0, normal},
                          {1, 1, normal},
                          {25, 25, normal},
                          {26, 26, game::kSmallTalentCell},
                          {31, 31, game::kSmallTalentCell}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        // Each case has its own world and grid, so a small size set by one case cannot carry over
        // to the next.
        engine::World w;
        auto& grid = w.create("grid").add<engine::GridLayout>();
        grid.set_cell_size(normal);
        const std::vector<TalentData> batch = make(c.minutes, &grid).CreateTalent();
        EXPECT_EQ(batch.size(), c.size);
        EXPECT_EQ(grid.cell_size(), c.cell);
        // The comparison uses a strict greater-than, so higher grades must come first while
        // talents of the same grade may stand in any order.
        EXPECT_TRUE(std::is_sorted(
            batch.begin(), batch.end(),
            [](const TalentData& a, const TalentData& b) { return a.level > b.level; }));
    }
    // A grid is not needed to roll a batch.
    EXPECT_EQ(make(26).CreateTalent().size(), 26u);
}

}  // namespace
