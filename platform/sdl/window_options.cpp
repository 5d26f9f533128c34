/*
 * Turns command-line arguments into window options and scales a window size down to a given space.
 * ParseWindowOptions walks the arguments once and passes each size text to ParseWindowSize, which
 * lets ParseSide check both halves. A bad size is not fatal: the size held so far stays and the
 * walk goes on.
 */
#include "platform/sdl/window_options.h"

#include <algorithm>
#include <charconv>

#include <glm/common.hpp>

#include "engine/log.h"

namespace platform {

namespace {
bool ParseSide(std::string_view text, int& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The number must use up the whole text, so "720p" fails, as does the "720x2" left over from
  // "1280x720x2".
  return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= 16384;
}
}  // namespace

glm::ivec2 FitWindowSize(glm::ivec2 wanted, glm::ivec2 room) {
  wanted = glm::max(wanted, glm::ivec2(1));
  room = glm::max(room, glm::ivec2(1));
  if (wanted.x <= room.x && wanted.y <= room.y) return wanted;
  const double scale =
      std::min(static_cast<double>(room.x) / wanted.x, static_cast<double>(room.y) / wanted.y);
  // The casts drop fractions: 1280x720 in 1000x700 scales by 0.78125 to 1000x562. The clamp lifts
  // a side cut to 0 back to 1.
  return glm::clamp(
      glm::ivec2(static_cast<int>(wanted.x * scale), static_cast<int>(wanted.y * scale)),
      glm::ivec2(1), room);
}

bool ParseWindowSize(std::string_view text, glm::ivec2& size) {
  size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  glm::ivec2 parsed;
  if (!ParseSide(text.substr(0, x), parsed.x) || !ParseSide(text.substr(x + 1), parsed.y)) {
    return false;
  }
  // Written only once both sides pass, so ParseWindowOptions can hand in options.size itself and
  // still have it after a failure.
  size = parsed;
  return true;
}

WindowOptions ParseWindowOptions(const std::vector<std::string>& args, WindowOptions defaults) {
  WindowOptions options = std::move(defaults);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--fullscreen") {
      options.fullscreen = true;
      continue;
    }
    std::string value;
    if (arg == "--size") {
      if (i + 1 >= args.size()) {
        engine::Log::Error("[Window] --size needs a value such as 1280x720");
        continue;
      }
      value = args[++i];
    } else if (arg.rfind("--size=", 0) == 0) {
      value = arg.substr(7);
    } else {
      continue;
    }
    if (!ParseWindowSize(value, options.size)) {
      engine::Log::Error("[Window] --size \"" + value + "\" is not WIDTHxHEIGHT; using " +
                         std::to_string(options.size.x) + "x" + std::to_string(options.size.y));
    }
  }
  return options;
}

}  // namespace platform
