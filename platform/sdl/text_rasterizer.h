#pragma once
// Text through SDL_ttf (HarfBuzz shaping) with a chain of fonts per font name, so that
// each of the game's languages has glyphs: each run of text takes the first font of the
// chain that has its characters.
//
// Font names: "" (or "default", "Andika") is Andika, then Noto Sans CJK KR; "bold" (or
// "Andika-Bold") the bold faces of both; an asset path of a .ttf/.otf file comes first,
// followed by the default chain. The fonts are read from the assets folder. Sizes are in
// pixels.

#include <SDL.h>
#include <SDL_ttf.h>

#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontFace {
  std::string file;
  int index = 0;  // face inside a collection (.ttc)
};

class TextRasterizer {
 public:
  // The game's own fonts, as asset paths (see tools/make_fonts): Andika and Noto Sans
  // CJK KR cut down to what the texts need.
  static constexpr const char* ANDIKA = "fonts/TallosLetters-Regular.ttf";
  static constexpr const char* ANDIKA_BOLD = "fonts/TallosLetters-Bold.ttf";
  static constexpr const char* NOTO_CJK = "fonts/TallosHangul-Regular.otf";
  static constexpr const char* NOTO_CJK_BOLD = "fonts/TallosHangul-Bold.otf";
  static constexpr int NOTO_CJK_KOREAN = 0;  // the Korean face is the file's only face

  TextRasterizer();
  ~TextRasterizer();
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  bool IsReady() const {
    return started;
  }

  struct Layout {
    std::vector<std::string> lines;
    std::vector<float> widths;
    float lineHeight = 0.0f;
    glm::vec2 size{0.0f};
  };
  // Breaks the text into lines (see engine::BreakLines) and measures them.
  Layout LayOut(const std::string& font, float size, const std::string& text, float wrapWidth);
  // One line, white on transparent; null for an empty line or when no font opens.
  SurfacePtr RenderLine(const std::string& font, float size, const std::string& line);
  // The file of the font that draws the character (empty when none opens).
  std::string FontFileFor(const std::string& font, float size, char32_t character);

 private:
  struct Run {
    TTF_Font* font;
    std::string text;
  };
  std::vector<TTF_Font*> Chain(const std::string& font, int pixels);
  TTF_Font* Open(const FontFace& face, int pixels);
  std::vector<Run> Runs(const std::vector<TTF_Font*>& chain, const std::string& line);
  float LineWidth(const std::vector<Run>& runs);

  bool started = false;
  std::map<std::string, TTF_Font*> fonts;  // by file, face and size
  std::map<TTF_Font*, std::string> files;
  std::set<std::string> failedFiles;
  std::set<std::string> unknownNames;
};

}  // namespace platform
