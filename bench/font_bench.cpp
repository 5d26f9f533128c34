// Opening the fonts and drawing a first line, as the first text of a screen does: the
// game's own cut-down fonts against the full fonts they were cut from (when Debian's
// font packages are installed; tools/install-deps --fonts).
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/resources.h"
#include "platform/sdl/text_rasterizer.h"

namespace {

struct Face {
  std::string file;
  int index;
};

struct Chain {
  Face latin;
  Face hangul;
};

Chain GameFonts() {
  using platform::TextRasterizer;
  return {{engine::Resources::FullPath(TextRasterizer::ANDIKA).string(), 0},
          {engine::Resources::FullPath(TextRasterizer::NOTO_CJK).string(),
           TextRasterizer::NOTO_CJK_KOREAN}};
}

Chain FullFonts() {
  return {{"/usr/share/fonts/truetype/andika/Andika-Regular.ttf", 0},
          {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1}};
}

void BM_OpenFontsAndDrawFirstLine(benchmark::State& state) {
  const Chain chain = state.range(0) == 0 ? GameFonts() : FullFonts();
  if (!std::filesystem::exists(chain.latin.file) || !std::filesystem::exists(chain.hangul.file)) {
    state.SkipWithError("fonts not installed");
    return;
  }
  TTF_Init();
  const SDL_Color white{255, 255, 255, 255};
  for (auto _ : state) {
    TTF_Font* latin = TTF_OpenFontIndex(chain.latin.file.c_str(), 32, chain.latin.index);
    TTF_Font* hangul = TTF_OpenFontIndex(chain.hangul.file.c_str(), 32, chain.hangul.index);
    SDL_Surface* a = TTF_RenderUTF8_Blended(latin, "Un, deux, trois !", white);
    SDL_Surface* b = TTF_RenderUTF8_Blended(hangul, "하나, 둘, 셋!", white);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    TTF_CloseFont(latin);
    TTF_CloseFont(hangul);
  }
  TTF_Quit();
}
BENCHMARK(BM_OpenFontsAndDrawFirstLine)->ArgName("full")->Arg(0)->Arg(1);

}  // namespace
