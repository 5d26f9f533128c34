// The supplied localization data: the six locales, complete tables in each, and texts
// that the game's fonts can draw.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "platform/sdl/text_rasterizer.h"

namespace {

// Points into the source tree, so these tests judge the data as it is checked in, whatever asset
// root is in use.
const std::string ROOT = std::string(TALLOS_SOURCE_DIR) + "/assets/localization/";
const std::vector<std::string> TABLES = {"StringAssetTable", "FontAssetTable"};

// Returns a discarded value, not an exception, for a missing or malformed file. The callers that
// need a proper message test for that first.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return nlohmann::json::parse(in, nullptr, false);
}

// Taken from the list on each call, so a locale added to locales.json is covered by the tests
// below without a change to them.
std::vector<std::string> Codes() {
  std::vector<std::string> codes;
  const nlohmann::json list = ReadJson(ROOT + "locales.json");
  for (const auto& l : list["locales"]) codes.push_back(l["code"]);
  return codes;
}

// Turns UTF-8 into code points. For "é", bytes C3 A9: one extra byte, C3 & 1F = 3, then (3 << 6) |
// 29 = E9. The input is taken to be valid UTF-8; stray bytes are not detected.
std::u32string Decode(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // The shift leaves the payload bits of the lead byte: mask 1F for two bytes, 0F for three, 07
    // for four.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    // The size test keeps a sequence that is cut off at the end of the text from reading past it.
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

TEST(LocalizationAssetsTest, SixLocalesWithTheirOwnNames) {
  const nlohmann::json list = ReadJson(ROOT + "locales.json");
  ASSERT_FALSE(list.is_discarded());
  const nlohmann::json expected = nlohmann::json::parse(R"([
    {"code": "en", "name": "English"}, {"code": "es", "name": "Español"},
    {"code": "fr", "name": "Français"}, {"code": "pt", "name": "Português"},
    {"code": "de", "name": "Deutsch"}, {"code": "ko", "name": "한국어"}])");
  // Compares the whole array, so the order of the languages counts as well as their codes and
  // names.
  EXPECT_EQ(list["locales"], expected);
}

TEST(LocalizationAssetsTest, EveryLocaleHasEveryKeyOfEnglish) {
  // Lower-case words and digits joined by single hyphens: "parentgate-title" matches, while
  // "Parentgate_Title" or a trailing hyphen does not.
  const std::regex kebab("[a-z0-9]+(-[a-z0-9]+)*");
  for (const std::string& table : TABLES) {
    const nlohmann::json english = ReadJson(ROOT + table + "/en.json");
    ASSERT_TRUE(english.is_object()) << table;
    for (const auto& [key, value] : english.items()) {
      EXPECT_TRUE(std::regex_match(key, kebab)) << table << ": " << key;
    }
    for (const std::string& code : Codes()) {
      SCOPED_TRACE(table + "/" + code);
      const nlohmann::json texts = ReadJson(ROOT + table + "/" + code + ".json");
      ASSERT_TRUE(texts.is_object());
      std::set<std::string> keys;
      for (const auto& [key, value] : texts.items()) {
        keys.insert(key);
        EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty()) << key;
      }
      for (const auto& [key, value] : english.items()) EXPECT_TRUE(keys.count(key)) << key;
      // Together with the loop above this makes the key sets equal: all English keys are present,
      // and an equal count leaves no room for extra ones.
      EXPECT_EQ(keys.size(), english.size());
    }
  }
}

// The gate spells its code with these words in every language, so they must resolve
// without falling back.
TEST(LocalizationAssetsTest, GateNumberWordsResolveInEveryLocale) {
  const std::vector<std::string> words = {"zero", "one", "two",   "three", "four",
                                          "five", "six", "seven", "eight", "nine"};
  engine::Settings settings;
  engine::Localization l10n{settings};
  l10n.Initialize({});
  // Starts after Initialize, so the counts at the end cover just Update and the lookups.
  engine::ScopedLogCapture log;
  l10n.Update();
  ASSERT_EQ(l10n.AvailableLocales().size(), 6u);
  for (const engine::Locale& locale : l10n.AvailableLocales()) {
    l10n.SelectLocale(locale.code);
    std::set<std::string> seen;
    for (const std::string& word : words) {
      seen.insert(l10n.GetString(engine::Localization::STRING_TABLE, "parentgate-" + word));
    }
    EXPECT_EQ(seen.size(), 10u) << locale.code;  // ten different, non-empty words
    EXPECT_FALSE(seen.count("")) << locale.code;
  }
  // Ten different words could also come from another language, so the log must stay quiet as well.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), 0u);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

// The "text" of every Text component in a scene or prefab file, and of every override
// of one in a prefab instance.
void TextsOf(const nlohmann::json& value, std::vector<std::string>& texts) {
  if (value.is_object()) {
    // A component carries its type and text side by side: {"type": "Text", "text": "Play"}.
    // value() supplies "" where there is no type, but it throws if the type is not a string.
    if (value.value("type", "") == "Text" && value.contains("text") && value["text"].is_string()) {
      texts.push_back(value["text"]);
    }
    // An override is keyed by the component's name instead: {"Text": {"text": "Play"}}.
    if (auto it = value.find("Text");
        it != value.end() && it->is_object() && it->contains("text") && (*it)["text"].is_string()) {
      texts.push_back((*it)["text"]);
    }
  }
  // Goes down through arrays and objects to any depth. A discarded value is neither, so a scene
  // file that does not parse adds no texts here.
  if (value.is_structured()) {
    for (const auto& child : value) TextsOf(child, texts);
  }
}

// Every text the game shows from its data: the string tables, the language names and
// the texts of the scenes and prefabs, each with where it comes from.
std::vector<std::pair<std::string, std::string>> ShownTexts() {
  std::vector<std::pair<std::string, std::string>> shown;
  for (const std::string& code : Codes()) {
    const nlohmann::json texts = ReadJson(ROOT + "StringAssetTable/" + code + ".json");
    for (const auto& [key, value] : texts.items()) shown.push_back({code + " " + key, value});
  }
  const nlohmann::json locales = ReadJson(ROOT + "locales.json");
  for (const auto& l : locales["locales"]) {
    shown.push_back({"locales.json", l["name"]});
  }
  const std::filesystem::path assets = std::string(TALLOS_SOURCE_DIR) + "/assets";
  for (const char* folder : {"scenes", "prefabs"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / folder)) {
      if (entry.path().extension() != ".json") continue;
      std::vector<std::string> texts;
      TextsOf(ReadJson(entry.path().string()), texts);
      const std::string where = std::filesystem::relative(entry.path(), assets).string();
      for (const std::string& text : texts) shown.push_back({where, text});
    }
  }
  return shown;
}

// Every character of every text (Korean included) has a glyph in the game's own fonts,
// regular and bold, so nothing is drawn as a missing-glyph box. When a text changes,
// tools/make_fonts cuts the fonts again.
TEST(LocalizationAssetsTest, GameFontsDrawEveryCharacter) {
  // Has to stay alive while the fonts opened below are in use, since SDL_ttf must be running for
  // them.
  platform::TextRasterizer rasterizer;  // starts SDL_ttf
  ASSERT_TRUE(rasterizer.IsReady());
  using platform::TextRasterizer;
  // The index selects a face inside a font collection; 0 is the first one, and the CJK files need
  // the Korean face.
  auto open = [](const char* asset, int index) {
    return TTF_OpenFontIndex(engine::Resources::FullPath(asset).c_str(), 24, index);
  };
  // Each chain is one weight with its fallback. A character passes if either font has it, but the
  // regular and the bold chain must each manage alone.
  const std::vector<std::pair<std::string, std::vector<TTF_Font*>>> chains = {
      {"regular",
       {open(TextRasterizer::ANDIKA, 0),
        open(TextRasterizer::NOTO_CJK, TextRasterizer::NOTO_CJK_KOREAN)}},
      {"bold",
       {open(TextRasterizer::ANDIKA_BOLD, 0),
        open(TextRasterizer::NOTO_CJK_BOLD, TextRasterizer::NOTO_CJK_KOREAN)}}};
  const auto shown = ShownTexts();
  EXPECT_GT(shown.size(), 100u);  // the tables and the scenes were found
  for (const auto& [style, chain] : chains) {
    for (TTF_Font* font : chain) ASSERT_NE(font, nullptr) << style << ": " << TTF_GetError();
    for (const auto& [where, text] : shown) {
      for (char32_t c : Decode(text)) {
        if (c == '\n' || c == '\r' || c == '\t') continue;  // not drawn
        bool drawn = false;
        for (TTF_Font* font : chain) drawn = drawn || TTF_GlyphIsProvided32(font, c);
        EXPECT_TRUE(drawn) << style << ", " << where << ": U+" << std::hex << uint32_t(c)
                           << " in \"" << text << "\"";
      }
    }
    for (TTF_Font* font : chain) TTF_CloseFont(font);
  }

  const nlohmann::json korean = ReadJson(ROOT + "StringAssetTable/ko.json");
  platform::SurfacePtr line = rasterizer.RenderLine("", 24, korean["parentgate-title"]);
  ASSERT_NE(line, nullptr);
  // More than 72 pixels at size 24, so several characters were laid out and not just one.
  EXPECT_GT(line->w, 24 * 3);
  int inked = 0;
  SDL_LockSurface(line.get());
  for (int y = 0; y < line->h; ++y) {
    for (int x = 0; x < line->w; ++x) {
      // Rows are found through the pitch, because a surface may pad its rows beyond width times
      // bytes per pixel.
      const auto* row = static_cast<const uint8_t*>(line->pixels) + y * line->pitch;
      uint32_t pixel = 0;
      // Copies just the bytes that a pixel has, which works at any alignment; `pixel` starts at
      // zero because a format with fewer than four bytes leaves the rest untouched.
      std::memcpy(&pixel, row + x * line->format->BytesPerPixel, line->format->BytesPerPixel);
      uint8_t r, g, b, a;
      SDL_GetRGBA(pixel, line->format, &r, &g, &b, &a);
      // Counts pixels that are more than about half opaque, so faint edges from smoothing do not
      // count as strokes.
      inked += a > 128 ? 1 : 0;
    }
  }
  SDL_UnlockSurface(line.get());
  EXPECT_GT(inked, 100);  // strokes, not an empty line
}

}  // namespace
