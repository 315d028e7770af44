// Draws regrouped by texture must give the picture drawn in the painter's order, pixel for
// pixel, and fewer runs only where no overlap forbids it. Drawn by the software renderer into a
// plain surface, so no display is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/sdl/draw_batch.h"

namespace {

constexpr int kW = 1080, kH = 1920;

// Owns the surface, the software renderer that draws into it and one texture per colour: 0 to 2
// for the overlapping squares, and kLookback more from index 3 for the lookback scenes.
class DrawBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        // Half-transparent squares in colours of their own: any change of order where two
        // overlap shows in the blend.
        // Three to overlap, and more for the lookback.
        std::vector<Uint32> colours = {0x80E04030u, 0x8040C0FFu, 0x8030FF60u};
        // Adds 6 to red, 5 to green and 4 to blue at each step, so neighbours differ: k = 0 gives
        // 0xC0101010 and k = 1 gives 0xC0161514.
        for (Uint32 k = 0; k < engine::DrawBatch::kLookback; ++k)
            colours.push_back(0xC0101010u + k * 0x060504u);
        for (Uint32 c : colours) {
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_NE(s, nullptr);
            SDL_FillRect(s, nullptr, c);
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
            ASSERT_NE(t, nullptr) << SDL_GetError();
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            textures.push_back(t);
        }
    }
    void TearDown() override {
        // Textures go before their renderer, and the renderer before the surface it draws into.
        // The null checks matter because gtest also calls TearDown() after a failed ASSERT in
        // SetUp().
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
    }

    // The scene drawn through a batch, regrouped or not: the pixels and the runs handed over.
    struct Drawn {
        std::vector<Uint32> pixels;
        std::size_t runs;
    };
    // Clears to one fixed background first, so two drawings of a scene differ only by regrouping.
    Drawn draw(const std::function<void(engine::DrawBatch&)>& scene, bool regrouping) {
        SDL_SetRenderDrawColor(renderer, 20, 24, 32, 255);
        SDL_RenderClear(renderer);
        engine::DrawBatch batch(renderer);
        batch.set_regrouping(regrouping);
        scene(batch);
        // The batch hands over what it still holds, then SDL carries out its own queued commands;
        // pixels and runs are read after both.
        batch.flush();
        SDL_RenderFlush(renderer);
        Drawn d{std::vector<Uint32>(static_cast<std::size_t>(kW) * kH), batch.runs()};
        // Row by row, since the surface's pitch may be wider than kW * 4 bytes.
        for (int y = 0; y < kH; ++y) {
            std::memcpy(&d.pixels[static_cast<std::size_t>(y) * kW],
                        static_cast<const char*>(target->pixels) + y * target->pitch, kW * 4);
        }
        return d;
    }

    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
};

SDL_FRect square(float x, float y, float side = 100.0f) {
    return SDL_FRect{x, y, side, side};
}

TEST_F(DrawBatchTest, RegroupedDrawsGiveThePictureDrawnInOrder) {
    SDL_Texture* a = textures[0];
    SDL_Texture* b = textures[1];
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Color faint{255, 200, 120, 160};
    // A trail-like strip of two triangles.
    auto strip = [](engine::DrawBatch& batch, float x, float y) {
        const SDL_Color c{250, 220, 90, 140};
        const SDL_Vertex v[] = {{{x, y}, c, {0, 0}},
                                {{x + 120, y}, c, {0, 0}},
                                {{x, y + 40}, c, {0, 0}},
                                {{x + 120, y + 40}, c, {0, 0}}};
        const int idx[] = {0, 1, 2, 1, 3, 2};
        batch.triangles(v, 4, idx, 6);
    };
    // A copy of a, `between` small copies of other textures apart from everything, and a again.
    auto lookback = [&](engine::DrawBatch& d, int between) {
        d.copy(a, nullptr, square(0, 0, 20), white);
        for (int k = 0; k < between; ++k) {
            // The extra textures start at 3, so between may be kLookback at most. The squares are
            // 20 wide on a grid of 40, 20 to a row, and do not touch: k = 21 lies at x 40, y 340.
            d.copy(textures[static_cast<std::size_t>(3 + k)], nullptr,
                   square(40.0f * static_cast<float>(k % 20),
                          300.0f + 40.0f * static_cast<float>(k / 20), 20),
                   white);
        }
        // With between at kLookback - 1 this copy joins the first run and leaves kLookback runs;
        // with one more in between it is out of reach and all kLookback + 2 stay.
        d.copy(a, nullptr, square(1000, 1800, 20), white);
    };
    struct Case {
        const char* name;
        std::function<void(engine::DrawBatch&)> scene;
        // Without regrouping, neighbouring draws of one texture still share a run, so
        // runs_in_order can be smaller than the number of draws.
        std::size_t runs_in_order, runs_regrouped;
    };
    const Case cases[] = {
        {"a copy apart from what lies between joins its texture's run",
         [&](engine::DrawBatch& d) {
             // b covers 150 to 250 both ways and the last copy starts at 600, so it may move back
             // to the first run.
             d.copy(a, nullptr, square(100, 100), white);
             d.copy(b, nullptr, square(150, 150), white);
             d.copy(a, nullptr, square(600, 600), faint);
         },
         3, 2},
        {"a copy over what lies between stays after it",
         [&](engine::DrawBatch& d) {
             d.copy(a, nullptr, square(100, 100), white);
             d.copy(b, nullptr, square(150, 150), white);
             d.copy(a, nullptr, square(200, 200), faint);
         },
         3, 3},
        {"it joins past runs it misses, not past the one it overlaps",
         [&](engine::DrawBatch& d) {
             // The second a, at 420, misses b at 700 but overlaps the square at 400 to 500, so it
             // opens a fourth run behind b. The last b lies clear of that run and joins its own: 5
             // draws, 4 runs.
             d.copy(a, nullptr, square(100, 100), white);
             d.copy(textures[2], nullptr, square(400, 100), white);
             d.copy(b, nullptr, square(700, 700), white);
             d.copy(a, nullptr, square(420, 120), faint);
             d.copy(b, nullptr, square(100, 900), white);
         },
         5, 4},
        {"a turned copy counts its whole turned box",
         [&](engine::DrawBatch& d) {
             // The turned square's centre is x 350 and half its diagonal is about 70.7, so its box
             // ends near 420.7, past the 412 where the last copy starts.
             d.copy(a, nullptr, square(100, 100), white);
             // Upright it would end at x 400; turned 45 degrees it reaches past 420.
             d.copy_turned(b, SDL_FRect{300, 100, 100, 100}, 45.0, SDL_FLIP_NONE, white);
             d.copy(a, nullptr, square(412, 120), faint);
         },
         3, 3},
        {"source rectangles and tints go with their copies",
         [&](engine::DrawBatch& d) {
             // The last two copies follow each other and share a run even in order, hence 3 for
             // four draws; regrouped, both join the first.
             const SDL_Rect half{0, 0, 8, 16};
             d.copy(a, &half, square(100, 100), SDL_Color{255, 0, 0, 255});
             d.copy(b, nullptr, square(300, 300), white);
             d.copy(a, &half, square(600, 100), SDL_Color{0, 0, 255, 90});
             d.copy(a, nullptr, square(800, 300), white);
         },
         3, 2},
        {"fills and triangles are one untextured run",
         [&](engine::DrawBatch& d) {
             // The strip and the second fill are neighbours, so in order there are 4 runs for 5
             // draws. Neither touches the first copy, so regrouped both join the first fill, and
             // the last copy joins the first copy.
             d.fill(SDL_FRect{50, 50, 300, 30}, SDL_Color{30, 30, 40, 200});
             d.copy(a, nullptr, square(100, 400), white);
             strip(d, 500, 60);
             d.fill(SDL_FRect{60, 1500, 200, 200}, SDL_Color{200, 30, 40, 120});
             d.copy(a, nullptr, square(500, 500), white);
         },
         4, 2},
        {"a fill over a copy stays over it",
         [&](engine::DrawBatch& d) {
             d.fill(SDL_FRect{50, 50, 300, 30}, SDL_Color{30, 30, 40, 200});
             d.copy(a, nullptr, square(100, 100), white);
             d.fill(SDL_FRect{150, 150, 30, 30}, SDL_Color{200, 30, 40, 120});
         },
         3, 3},
        {"outlines never join a run",
         [&](engine::DrawBatch& d) {
             // Neither outline touches the copy at 500, so overlap is not what keeps them apart.
             d.outline(SDL_FRect{50, 50, 300, 300}, SDL_Color{255, 248, 220, 255});
             d.copy(a, nullptr, square(500, 500), white);
             d.outline(SDL_FRect{60, 60, 280, 280}, SDL_Color{255, 248, 220, 255});
         },
         3, 3},
        {"draws at alpha 0 change nothing and are left out",
         [&](engine::DrawBatch& d) {
             // With the clear draws left out, the two copies of a are neighbours and make a single
             // run, in order as well.
             d.copy(a, nullptr, square(100, 100), white);
             // A backdrop faded out over everything, and a clear copy.
             d.fill(SDL_FRect{0, 0, kW, kH}, SDL_Color{0, 0, 0, 0});
             d.copy(b, nullptr, square(120, 120), SDL_Color{255, 255, 255, 0});
             d.copy(a, nullptr, square(140, 140), faint);
         },
         1, 1},
        {"a copy joins a run as far back as the lookback",
         [&](engine::DrawBatch& d) { lookback(d, engine::DrawBatch::kLookback - 1); },
         engine::DrawBatch::kLookback + 1, engine::DrawBatch::kLookback},
        {"and no further", [&](engine::DrawBatch& d) { lookback(d, engine::DrawBatch::kLookback); },
         engine::DrawBatch::kLookback + 2, engine::DrawBatch::kLookback + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn in_order = draw(c.scene, false);
        const Drawn regrouped = draw(c.scene, true);
        EXPECT_EQ(in_order.runs, c.runs_in_order);
        EXPECT_EQ(regrouped.runs, c.runs_regrouped);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < in_order.pixels.size(); ++i) {
            differ += in_order.pixels[i] != regrouped.pixels[i];
        }
        EXPECT_EQ(differ, 0u) << "pixels differ";
        // Something was drawn, so the comparison means something.
        std::size_t ink = 0;
        // Counts pixels unlike the first one, which gives 0 for a blank picture. In the lookback
        // scenes a square covers that first pixel, so there the background counts as ink.
        for (Uint32 p : in_order.pixels) ink += p != in_order.pixels.front();
        EXPECT_GT(ink, 1000u);
    }
}

}  // namespace
