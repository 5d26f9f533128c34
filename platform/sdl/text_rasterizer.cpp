/*
 * Measures text and draws it as white surfaces. Layout and drawing both turn a font name and size
 * into a chain of open fonts, split each line into runs by the font that has each character, and
 * then work run by run, so they choose fonts alike. Opened fonts are cached and stay owned here
 * until the destructor, so callers never close them.
 */
#include "platform/sdl/text_rasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/render/text_layout.h"
#include "engine/resources.h"

namespace platform {

namespace {

// Rounds to whole pixels, at least 1: 17.5 gives 18 and 0.2 gives 1. Sizes that round alike share
// one cached font.
int Pixels(float size) {
  return std::max(1, static_cast<int>(std::lround(size)));
}

bool IsHangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0xAC00 && c <= 0xD7AF);
}

// Characters that any font draws the same way stay in the run they are in, so a space
// between Korean words does not start a Latin run.
bool IsNeutral(char32_t c) {
  return c == ' ' || c == '\t' || (c >= '!' && c <= '/') || (c >= ':' && c <= '@') ||
         (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// The lead byte carries the top bits and each following byte six more: U+AC00 becomes EA B0 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

TextRasterizer::TextRasterizer() {
  if (TTF_Init() != 0) {
    engine::Log::Error(std::string("[Text] SDL_ttf could not start: ") + TTF_GetError());
    return;
  }
  started = true;
}

TextRasterizer::~TextRasterizer() {
  // Fonts must close before TTF_Quit. The map also holds null entries for fonts that failed to
  // open.
  for (auto& [key, font] : fonts) {
    if (font) TTF_CloseFont(font);
  }
  if (started) TTF_Quit();
}

// The key joins file, face and size, as in "a.otf#0@24", so each size is a font of its own. A null
// result is cached too.
TTF_Font* TextRasterizer::Open(const FontFace& face, int pixels) {
  std::string key = face.file + "#" + std::to_string(face.index) + "@" + std::to_string(pixels);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  TTF_Font* font = nullptr;
  // A file that failed once is not tried again at other sizes, which keeps the log to one error
  // per file.
  if (!failedFiles.contains(face.file)) {
    font = TTF_OpenFontIndex(face.file.c_str(), pixels, face.index);
    if (!font) {
      engine::Log::Error("[Text] cannot open font \"" + face.file + "\": " + TTF_GetError());
      failedFiles.insert(face.file);
    } else {
      TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
      TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
      // FontFileFor looks the file up by this pointer later.
      files[font] = face.file;
    }
  }
  fonts[key] = font;
  return font;
}

std::vector<TTF_Font*> TextRasterizer::Chain(const std::string& font, int pixels) {
  std::vector<FontFace> faces;
  bool bold = font == "bold" || font == "Andika-Bold";
  if (!bold && !font.empty() && font != "default" && font != "Andika") {
    if (engine::Resources::Exists(font)) {
      // A font named by its asset path goes ahead of the default faces, which still serve the
      // characters it lacks.
      faces.push_back({engine::Resources::FullPath(font).string(), 0});
    } else if (unknownNames.insert(font).second) {
      engine::Log::Warning("[Text] unknown font \"" + font + "\"; using the default font");
    }
  }
  faces.push_back({engine::Resources::FullPath(bold ? ANDIKA_BOLD : ANDIKA).string(), 0});
  faces.push_back(
      {engine::Resources::FullPath(bold ? NOTO_CJK_BOLD : NOTO_CJK).string(), NOTO_CJK_KOREAN});
  std::vector<TTF_Font*> chain;
  // Without SDL_ttf the chain is empty; Runs then yields nothing and widths come out as 0.
  if (!started) return chain;
  for (const auto& face : faces) {
    if (TTF_Font* f = Open(face, pixels)) chain.push_back(f);
  }
  return chain;
}

std::vector<TextRasterizer::Run> TextRasterizer::Runs(const std::vector<TTF_Font*>& chain,
                                                      const std::string& line) {
  std::vector<Run> runs;
  if (chain.empty()) return runs;
  // Neighbouring characters with the same font are gathered into one run. If only the second font
  // has the Hangul, a Korean word, a space and "A" give two runs: the word with its space, then
  // "A".
  for (char32_t c : engine::DecodeUtf8(line)) {
    TTF_Font* pick = nullptr;
    // A neutral character at the start of a line has no run to join, so it searches the chain like
    // any other.
    if (IsNeutral(c) && !runs.empty()) {
      pick = runs.back().font;
    } else {
      for (TTF_Font* f : chain) {
        if (TTF_GlyphIsProvided32(f, c)) {
          pick = f;
          break;
        }
      }
      if (!pick) pick = chain.front();  // draws the font's missing-glyph box
    }
    if (runs.empty() || runs.back().font != pick) runs.push_back({pick, {}});
    AppendUtf8(runs.back().text, c);
  }
  return runs;
}

float TextRasterizer::LineWidth(const std::vector<Run>& runs) {
  int total = 0;
  for (const auto& run : runs) {
    int w = 0;
    int h = 0;
    // A run that cannot be measured adds no width.
    if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0) total += w;
  }
  return static_cast<float>(total);
}

TextRasterizer::Layout TextRasterizer::LayOut(const std::string& font, float size,
                                              const std::string& text, float wrapWidth) {
  Layout layout;
  auto chain = Chain(font, Pixels(size));
  // Measures through the same Runs split that RenderLine draws, so line breaking sees the fallback
  // fonts' widths.
  auto measure = [&](std::string_view line) { return LineWidth(Runs(chain, std::string(line))); };
  layout.lines = engine::BreakLines(text, wrapWidth, measure);
  // The tallest line skip in the chain applies to every line, so spacing does not change with the
  // fonts a line happens to use.
  for (TTF_Font* f : chain) {
    layout.lineHeight = std::max(layout.lineHeight, static_cast<float>(TTF_FontLineSkip(f)));
  }
  // With no font there is still a line height to lay out with: size 20 gives 25.
  if (chain.empty()) layout.lineHeight = size * 1.25f;
  for (const auto& line : layout.lines) {
    layout.widths.push_back(measure(line));
    layout.size.x = std::max(layout.size.x, layout.widths.back());
  }
  layout.size.y = layout.lineHeight * static_cast<float>(layout.lines.size());
  return layout;
}

SurfacePtr TextRasterizer::RenderLine(const std::string& font, float size,
                                      const std::string& line) {
  auto chain = Chain(font, Pixels(size));
  auto runs = Runs(chain, line);
  if (runs.empty()) return nullptr;
  // Every run sits on a common baseline, as deep as the tallest font of the chain.
  int ascent = 0;
  int height = 0;
  // SDL_ttf gives descent as a negative number, so subtracting it adds depth. Ascents 20 and 24
  // with descents -6 and -5 give ascent 24 and height 30, and the first font's pieces start at y =
  // 4.
  for (TTF_Font* f : chain) ascent = std::max(ascent, TTF_FontAscent(f));
  for (TTF_Font* f : chain) height = std::max(height, ascent - TTF_FontDescent(f));
  std::vector<SurfacePtr> pieces;
  int width = 0;
  const SDL_Color white{255, 255, 255, 255};
  for (const auto& run : runs) {
    // Set before every draw because the cached font keeps its last script. The run's first
    // character decides for the whole run.
    TTF_SetFontScriptName(run.font,
                          IsHangul(engine::DecodeUtf8(run.text).front()) ? "Hang" : "Latn");
    SurfacePtr piece(TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white));
    if (piece) width += piece->w;
    // A failed piece is stored as null so that pieces and runs keep matching indexes.
    pieces.push_back(std::move(piece));
  }
  if (width == 0) return nullptr;
  SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 0));
  int x = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!pieces[i]) continue;
    // Copies the piece's pixels with their alpha instead of blending them into the transparent
    // target.
    SDL_SetSurfaceBlendMode(pieces[i].get(), SDL_BLENDMODE_NONE);
    SDL_Rect at{x, ascent - TTF_FontAscent(runs[i].font), pieces[i]->w, pieces[i]->h};
    SDL_BlitSurface(pieces[i].get(), nullptr, surface.get(), &at);
    x += pieces[i]->w;
  }
  return surface;
}

// Sends the character through Runs as a line of its own. When no font has it, the answer is the
// first font of the chain, whose missing-glyph box would be drawn.
std::string TextRasterizer::FontFileFor(const std::string& font, float size, char32_t character) {
  std::string text;
  AppendUtf8(text, character);
  auto runs = Runs(Chain(font, Pixels(size)), text);
  if (runs.empty()) return {};
  return files[runs.front().font];
}

}  // namespace platform
