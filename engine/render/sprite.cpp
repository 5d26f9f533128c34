/*
 * Loads sprites by reading only a picture's dimensions, not its pixels. Sprite::Load looks in a
 * cache, reads the asset through Resources, picks the SVG or PNG reader by file ending and stores
 * the result, good or bad. The SVG reader works on the text of the opening tag with small helpers
 * that find attributes and pull numbers out of them.
 */
#include "engine/render/sprite.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace {

// The caller makes sure that four bytes follow. Going through unsigned char stops bytes above 0x7F
// from being sign-extended; 00 00 01 2C gives 300.
uint32_t BigEndian32(std::string_view data, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(data[i])); };
  return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
}

// The value of attribute `name` inside the tag text, or empty.
std::string_view Attribute(std::string_view tag, std::string_view name) {
  // A match counts only with whitespace before it and \"=\" after it, so \"width\" is not found
  // inside \"stroke-width\".
  size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    bool startsWord = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\n' ||
                                  tag[pos - 1] == '\t' || tag[pos - 1] == '\r');
    size_t eq = tag.find_first_not_of(" \t\r\n", pos + name.size());
    if (startsWord && eq != std::string_view::npos && tag[eq] == '=') {
      size_t quote = tag.find_first_of("\"'", eq);
      if (quote == std::string_view::npos) return {};
      // The value ends at the same kind of quote that opened it, so the other kind may occur
      // inside.
      size_t end = tag.find(tag[quote], quote + 1);
      if (end == std::string_view::npos) return {};
      return tag.substr(quote + 1, end - quote - 1);
    }
    pos += name.size();
  }
  return {};
}

// Numbers in an attribute value ("100", "100px", "0 0 64 32").
std::vector<float> Numbers(std::string_view text) {
  std::vector<float> out;
  // strtof needs a terminated string, which a view does not promise.
  std::string copy(text);
  const char* p = copy.c_str();
  while (*p) {
    char* end = nullptr;
    float v = std::strtof(p, &end);
    // No number starts here, so step over one character; this skips units and separators and keeps
    // the loop moving.
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(v);
    p = end;
  }
  return out;
}

// A length attribute in pixels; percentages and missing values do not count.
bool Length(std::string_view value, float& out) {
  if (value.empty() || value.find('%') != std::string_view::npos) return false;
  auto numbers = Numbers(value);
  if (numbers.empty() || numbers[0] <= 0.0f) return false;
  out = numbers[0];
  return true;
}

std::optional<std::string> ReadFile(const std::string& assetPath) {
  return Resources::TryLoadText(assetPath);
}

bool EndsWith(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  // Only the text is lowered, so the suffix must be given in lower case.
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[text.size() - suffix.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool ReadPngSize(std::string_view data, glm::vec2& size) {
  static constexpr std::string_view SIGNATURE("\x89PNG\r\n\x1a\n", 8);
  // The header chunk comes first in a PNG: its type is at byte 12, width at 16 and height at 20,
  // hence the 24 bytes needed.
  if (data.size() < 24 || data.substr(0, 8) != SIGNATURE || data.substr(12, 4) != "IHDR") {
    return false;
  }
  uint32_t w = BigEndian32(data, 16);
  uint32_t h = BigEndian32(data, 20);
  if (w == 0 || h == 0) return false;
  size = {static_cast<float>(w), static_cast<float>(h)};
  return true;
}

bool ReadSvgSize(std::string_view text, glm::vec2& size) {
  size_t start = text.find("<svg");
  if (start == std::string_view::npos) return false;
  size_t end = text.find('>', start);
  if (end == std::string_view::npos) return false;
  // Cut at the first \">\", so that sizes on inner elements are not taken for the picture's.
  std::string_view tag = text.substr(start, end - start);
  float w = 0;
  float h = 0;
  bool hasW = Length(Attribute(tag, "width"), w);
  bool hasH = Length(Attribute(tag, "height"), h);
  auto box = Numbers(Attribute(tag, "viewBox"));
  bool hasBox = box.size() == 4 && box[2] > 0 && box[3] > 0;
  if (hasW && hasH) {
    size = {w, h};
  } else if (hasBox) {
    // One given side keeps the viewBox's shape.
    float aspect = box[2] / box[3];
    // With viewBox \"0 0 200 100\" the aspect is 2, so a width of 50 alone gives 50 x 25.
    if (hasW) {
      size = {w, w / aspect};
    } else if (hasH) {
      size = {h * aspect, h};
    } else {
      size = {box[2], box[3]};
    }
  } else {
    return false;
  }
  return true;
}

std::shared_ptr<const Sprite> Sprite::Load(const std::string& assetPath) {
  static std::unordered_map<std::string, std::shared_ptr<const Sprite>> cache;
  // Keyed by full path, so changing the assets root does not bring back a sprite from the old one.
  std::string key = Resources::FullPath(assetPath).string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto sprite = std::make_shared<Sprite>();
  sprite->path = assetPath;
  // Set before reading, so a failed load still has a size: 100 pixels at 100 per unit is 1 unit.
  sprite->pixelSize = glm::vec2(PIXELS_PER_UNIT);
  auto data = ReadFile(assetPath);
  if (!data) {
    Log::Error("[Sprite] Load: no picture \"" + assetPath + "\"");
  } else {
    glm::vec2 size;
    // Any other ending is read as PNG.
    bool svg = EndsWith(assetPath, ".svg");
    bool ok = svg ? ReadSvgSize(*data, size) : ReadPngSize(*data, size);
    if (ok) {
      sprite->pixelSize = size;
      sprite->valid = true;
    } else {
      Log::Error("[Sprite] Load: cannot read the size of \"" + assetPath + "\" (" +
                 (svg ? "no width/height or viewBox on <svg>" : "not a PNG") + ")");
    }
  }
  // Failures are cached too. That limits the error to one per path, but a picture added later is
  // not picked up while the program runs.
  cache[key] = sprite;
  return sprite;
}

}  // namespace engine
