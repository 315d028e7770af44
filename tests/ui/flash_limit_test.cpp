// The flash limiter as the player sees it: ten seconds of a night-14 crowd drawn by the game's
// own painter at 60 frames a second, every frame, counted as WCAG's general flash threshold
// counts: in a 64 x 64 px square of the 1080-wide canvas, a flash is a pair of opposing
// changes of the mean relative luminance by 0.1 or more, the darker side below 0.8; more than
// three flashes (seven changes) within any 60 frames is over the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/levelup/level_up_controller.h"
#include "game/screens/battle_screens.h"
#include "offscreen.h"

namespace {

constexpr int kCell = 64;
constexpr int kFps = 60;
constexpr double kStep = 0.1;  // the march to the crowd, undrawn

// sRGB byte to relative luminance's linear component.
struct Linear {
    float v[256];
    Linear() {
        for (int i = 0; i < 256; ++i) {
            const float c = static_cast<float>(i) / 255.0f;
            v[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
    }
};

// One square's luminance over time: its changes, as the frames they completed in.
class FlashCounter {
public:
    void add(float lum, int frame) {
        if (frames_++ == 0) low_ = high_ = lum;
        // A change is a swing of 0.1 from the last extreme the other way.
        if (rising_ >= 0 && lum > high_) high_ = lum;
        if (rising_ <= 0 && lum < low_) low_ = lum;
        if (rising_ <= 0 && lum - low_ >= kStep && low_ < kDark) {
            changes_.push_back(frame);
            rising_ = 1;
            high_ = lum;
        } else if (rising_ >= 0 && high_ - lum >= kStep && lum < kDark) {
            changes_.push_back(frame);
            rising_ = -1;
            low_ = lum;
        }
    }
    // The most changes inside any window of `frames` frames.
    int most_in(int frames) const {
        int most = 0;
        for (std::size_t i = 0, j = 0; j < changes_.size(); ++j) {
            while (changes_[j] - changes_[i] >= frames) ++i;
            most = std::max(most, static_cast<int>(j - i + 1));
        }
        return most;
    }

private:
    static constexpr float kStep = 0.1f;
    static constexpr float kDark = 0.8f;
    int frames_ = 0;
    int rising_ = 0;
    float low_ = 0, high_ = 0;
    std::vector<int> changes_;
};

class FlashLimit : public ::testing::TestWithParam<bool> {
protected:
    game::LevelUpController& offer() {
        return *game.world().find_with_tag("LevelUpPanel")->get<game::LevelUpController>();
    }
    void take_offer() {
        if (offer().is_open()) offer().skillButton[0]->click();
    }

    test::GameHarness game{7};
};

TEST_P(FlashLimit, NoSquareFlashesMoreThanThreeTimesASecondWithTheLimiterOn) {
    const bool limited = GetParam();
    ui_audit::Offscreen& screen = ui_audit::shared_offscreen();
    ASSERT_TRUE(screen.error().empty()) << screen.error();
    game.services.preferences.set_int("NightLevel", 14);
    game.services.preferences.set_int(game::keys::kIsFlashLimit, limited ? 1 : 0);
    game::GlobalToolBox::whichNight = 0;
    game::GlobalToolBox::gameMode = 0;
    game.stack.context().invulnerable = true;
    game.load(game::kFirstScene);
    for (double t = 0; t < 60.0; t += kStep) {
        take_offer();
        game.services.main_thread.drain();
        game.world().frame(engine::RealSeconds{static_cast<float>(kStep)});
    }

    static const Linear linear;
    std::vector<FlashCounter> cells;
    int columns = 0;
    for (int frame = 0; frame < 10 * kFps; ++frame) {
        take_offer();
        game.frame();
        const ui_audit::Frame f = screen.render(game.world());
        columns = f.width / kCell;
        const int rows = f.height / kCell;
        if (cells.empty()) cells.resize(static_cast<std::size_t>(columns * rows));
        std::vector<float> sum(cells.size(), 0.0f);
        for (int y = 0; y < rows * kCell; ++y) {
            const std::uint32_t* row = &f.pixels[static_cast<std::size_t>(y) * f.width];
            float* out = &sum[static_cast<std::size_t>((y / kCell) * columns)];
            for (int x = 0; x < columns * kCell; ++x) {
                const std::uint32_t p = row[x];
                out[x / kCell] += 0.2126f * linear.v[(p >> 16) & 0xff] +
                                  0.7152f * linear.v[(p >> 8) & 0xff] +
                                  0.0722f * linear.v[p & 0xff];
            }
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i].add(sum[i] / static_cast<float>(kCell * kCell), frame);
        }
    }
    int worst = 0, over = 0;
    for (const FlashCounter& c : cells) {
        const int n = c.most_in(kFps);
        worst = std::max(worst, n);
        over += n > 6 ? 1 : 0;
    }
    RecordProperty("worst_changes_per_second", worst);
    RecordProperty("squares_over", over);
    if (limited) {
        EXPECT_LE(worst, 6) << over << " squares flash more than three times in a second";
    } else {
        // The same crowd without the limiter goes over, or this test could not tell.
        EXPECT_GT(over, 0) << "worst square: " << worst << " changes in a second";
    }
}

INSTANTIATE_TEST_SUITE_P(Limiter, FlashLimit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("On") : std::string("Off");
                         });

}  // namespace
