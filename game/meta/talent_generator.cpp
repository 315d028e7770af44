/*
 * Turns a number of minutes into a batch of talents, one per minute, sorted best grade first.
 * CreateTalent calls CreateTalentData for each entry, which draws a weapon index, then a grade,
 * and that grade sets the range of each bonus drawn after it. A description line is written as
 * soon as its bonus is set, from the rounded percentage. All draws come from one random source, so
 * adding, removing or moving a draw shifts every later result of the same sequence.
 */
#include "game/meta/talent_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/grid_layout.h"

namespace game {
namespace {

// Minutes past 30 enlarge the batch but no longer improve the odds.
constexpr int kMaxGradeMinutes = 30;

// Rounds to nearest, halves to even, whatever rounding mode the process is in.
int round_half_even(float v) {
    const float down = std::floor(v);
    const float frac = v - down;
    float r = down;
    // The parity of the lower neighbour settles a tie: 12.5 stays 12, 13.5 becomes 14.
    if (frac > 0.5f || (frac == 0.5f && std::fmod(down, 2.0f) != 0.0f)) r = down + 1.0f;
    return static_cast<int>(r);
}

}  // namespace

// Rolls below b give grade 2, the next c + 15 give grade 1, the rest grade 0. At 9 minutes that is
// 0, 24 and 76 in a hundred; at 10 it is 10, 25 and 65; from 30 on it is 30, 45 and 25.
int grade_for_roll(int minutes, int r) {
    const int c = std::clamp(minutes, 0, kMaxGradeMinutes);
    const int b = c < 10 ? 0 : c;
    if (r < b) return 2;
    if (r < c + b + 15) return 1;
    return 0;
}

// The sign is dropped, so 1.3 and 0.7 both give 30 and the caller's wording must say whether it is
// a gain or a cut. Rounding matters: 1.3f - 1 is slightly under 0.3, and truncation would show 29.
int multiplier_percent(float v) {
    const float d = v >= 1.0f ? (v - 1.0f) * 100.0f : (1.0f - v) * 100.0f;
    return round_half_even(d);
}

int probability_percent(float v) {
    return round_half_even(v * 100.0f);
}

TalentGenerator::TalentGenerator(const Inventory& SwordIntro,
                                 const std::array<std::string, kTalentGrades>& slotImages,
                                 engine::GridLayout* slotGrid, engine::Random& random, int minutes)
    : SwordIntro_(SwordIntro),
      slotImages_(slotImages),
      slotGrid_(slotGrid),
      random_(random),
      minutes_(std::max(minutes, 0)) {}

std::vector<TalentData> TalentGenerator::CreateTalent() {
    if (minutes_ > kMinutesBeforeSmallCells && slotGrid_)
        slotGrid_->set_cell_size(kSmallTalentCell);
    std::vector<TalentData> batch;
    batch.reserve(static_cast<std::size_t>(minutes_));
    for (int i = 0; i < minutes_; ++i) batch.push_back(CreateTalentData());
    // The stable sort keeps talents of equal grade in the order they were rolled.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const TalentData& a, const TalentData& b) { return a.level > b.level; });
    return batch;
}

int TalentGenerator::CreateGrade() {
    return grade_for_roll(minutes_, U(0, 99));
}

// The ranges meet without overlapping (1 to 30, 31 to 50, 51 to 100 percent), so a higher grade
// beats a lower one on damage whatever the rolls.
float TalentGenerator::CreateDamageBonus(int level) {
    switch (level) {
        case 0:
            return 1.0f + static_cast<float>(U(1, 30)) / 100.0f;
        case 1:
            return 1.0f + static_cast<float>(U(31, 50)) / 100.0f;
        case 2:
            return 1.0f + static_cast<float>(U(51, 100)) / 100.0f;
        default:
            return 1.0f;
    }
}

// Grade 2 gives 3 on the 19 rolls 81 to 99 and otherwise 2; grade 1 gives 1 on the 71 rolls 0 to
// 70 and otherwise 2. Grade 0 gets nothing and uses no draw.
int TalentGenerator::CreateNumBonus(int level) {
    if (level == 2) return U(0, 99) > 80 ? 3 : 2;
    if (level == 1) return U(0, 99) <= 70 ? 1 : 2;
    return 0;
}

// A fraction from 0.01 to per / 100 for grade 2 only. Other grades get 0 without a draw, which
// leaves a multiplier built as 1 plus or minus it neutral.
float TalentGenerator::CreatePercentageBonus(int level, int per) {
    if (level != 2) return 0.0f;
    return static_cast<float>(U(1, per)) / 100.0f;
}

float TalentGenerator::CreatePercentageBonusForSecond(int level, int per) {
    if (level != 1 && level != 2) return 0.0f;
    return static_cast<float>(U(1, per)) / 100.0f;
}

TalentData TalentGenerator::CreateTalentData() {
    TalentData t;
    t.index = U(0, kTalentSlots - 1);
    const SwordDate* weapon = SwordIntro_.at(t.index);
    t.TalentName = weapon ? weapon->swordName : std::string();
    t.level = CreateGrade();
    // The grade is 0 to 2, which keeps it inside both three-entry arrays below.
    const auto grade = static_cast<std::size_t>(t.level);
    t.sprite = slotImages_[grade];
    t.textColor = textColors[grade];

    t.damageBonus = CreateDamageBonus(t.level);
    t.Introducion.push_back("攻击增加" + std::to_string(multiplier_percent(t.damageBonus)) + "%");

    // This switch and the next both handle every weapon, and no weapon gets the same field from
    // both, so neither overwrites the other's bonus.
    switch (t.index) {
        case 2:
            t.holdTimeBonus = 1.0f + CreatePercentageBonusForSecond(t.level, 30);
            t.Introducion.push_back("维持时间增加" +
                                    std::to_string(multiplier_percent(t.holdTimeBonus)) + "%");
            break;
        case 4:
        case 11:
            t.rangeBonus = 1.0f + CreatePercentageBonusForSecond(t.level, 30);
            t.Introducion.push_back("攻击范围增加" +
                                    std::to_string(multiplier_percent(t.rangeBonus)) + "%");
            break;
        default:
            t.numBonus = CreateNumBonus(t.level);
            t.Introducion.push_back("数量增加" + std::to_string(t.numBonus) + "(逐级增加)");
            break;
    }

    // Below grade 2 these lines are still written, with 0%, which keeps the count at three.
    auto q = [&](int per) { return CreatePercentageBonus(t.level, per); };
    auto line = [&](const char* what, float v) {
        t.Introducion.push_back(std::string("圣·") + what + std::to_string(multiplier_percent(v)) +
                                "%");
    };
    switch (t.index) {
        case 0:
            t.holdTimeBonus = 1.0f + q(30);
            line("维持时间增加", t.holdTimeBonus);
            break;
        case 1:
        case 5:
        case 9:
            t.speedBonus = 1.0f + q(30);
            line("弹道速度增加", t.speedBonus);
            break;
        case 2:
        case 6:
        case 7:
            t.rangeBonus = 1.0f + q(30);
            line("攻击范围增加", t.rangeBonus);
            break;
        case 3:
        case 10:
            // Stored as the factor that remains: a draw of 20 gives 0.8 and the text shows 20%.
            // The lowest result, 0.5, stays above kMinTalentPauseMultiplier.
            t.intervalBonus = 1.0f - q(50);
            line("攻击间隔缩短", t.intervalBonus);
            break;
        case 4:
            t.cooldownBonus = 1.0f - q(30);
            line("冷却时间缩短", t.cooldownBonus);
            break;
        case 8:
            // A plain fraction from 0 to 1 and not a multiplier around 1, hence
            // probability_percent below.
            t.probability = q(100);
            t.Introducion.push_back("圣·" + std::to_string(probability_percent(t.probability)) +
                                    "%概率多释放一次");
            break;
        case 11:
            t.numBonusPer = 1.0f + q(100);
            line("飞剑数量增加", t.numBonusPer);
            break;
        default:
            break;
    }
    return t;
}

}  // namespace game
