// A bare SDL loop drawing N drifting sprites (discs SIZE canvas pixels wide, 48 unless given:
// 24 in the window) with one SDL_RenderCopy each, on the same window and logical canvas as the
// game, to compare frame times against the engine. TEXTURES (1 unless given) copies of the disc
// texture are drawn in turn, one after another, to see what changing textures costs.
// usage: bench_bare_sdl RENDERER(software|opengl) N FRAMES [SIZE [TEXTURES]]
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    const char* renderer_name = argc > 1 ? argv[1] : "software";
    int n = argc > 2 ? std::atoi(argv[2]) : 2000;
    int frames = argc > 3 ? std::atoi(argv[3]) : 330;
    const int size = argc > 4 ? std::max(2, std::atoi(argv[4])) : 48;
    const int textures = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer_name);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                     960, SDL_WINDOW_RESIZABLE);
    Uint32 flags = std::string_view(renderer_name) == "software" ? SDL_RENDERER_SOFTWARE
                                                                 : SDL_RENDERER_ACCELERATED;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, flags);
    if (!w || !r) {
        std::fprintf(stderr, "bench_bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(r, 1080, 1920);
    // A 48-pixel disc on the canvas is 24 pixels in the window.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    const int half = size / 2, inner = half * 11 / 12;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int dx = x - half, dy = y - half;
            px[y * (s->pitch / 4) + x] = dx * dx + dy * dy < inner * inner ? 0xFF7FB7BEu : 0u;
        }
    }
    std::vector<SDL_Texture*> t(static_cast<std::size_t>(textures));
    for (SDL_Texture*& each : t) {
        each = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(each, SDL_BLENDMODE_BLEND);
    }
    struct Sprite {
        float x, y, vx, vy;
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(0, 1080), uy(0, 1920), uv(-1.3f, 1.3f);
    std::vector<Sprite> sprites(static_cast<std::size_t>(n));
    for (auto& sp : sprites) sp = {ux(rng), uy(rng), uv(rng), uv(rng)};
    std::vector<double> ms;
    Uint64 freq = SDL_GetPerformanceFrequency();
    for (int f = 0; f < frames; ++f) {
        Uint64 start = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 28, 36, 51, 255);
        SDL_RenderClear(r);
        std::size_t next = 0;
        for (auto& sp : sprites) {
            sp.x = sp.x + sp.vx < 0 ? 1080 : sp.x + sp.vx > 1080 ? 0 : sp.x + sp.vx;
            sp.y = sp.y + sp.vy < 0 ? 1920 : sp.y + sp.vy > 1920 ? 0 : sp.y + sp.vy;
            const float side = static_cast<float>(size);
            SDL_FRect dst{sp.x - side * 0.5f, sp.y - side * 0.5f, side, side};
            SDL_RenderCopyF(r, t[next++ % t.size()], nullptr, &dst);
        }
        SDL_RenderPresent(r);
        ms.push_back(static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                     static_cast<double>(freq));
    }
    ms.erase(ms.begin(), ms.begin() + std::min<std::size_t>(30, ms.size()));
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    std::printf("frames %zu renderer %s sprites %d size %d textures %d p50 %.2f ms p99 %.2f ms\n",
                ms.size(), info.name, n, size, textures, at(0.5), at(0.99));
    for (SDL_Texture* each : t) SDL_DestroyTexture(each);
    SDL_FreeSurface(s);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
