/*
 * Builds the table of known key names once and matches names against it without regard to case, so
 * that differently cased spellings of a key come out the same.
 */
#include "engine/input/key_names.h"

#include <cctype>

namespace engine {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

const std::vector<std::string>& KeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list = {"Left",   "Right",  "Up",        "Down",     "Space",
                                     "Return", "Escape", "Backspace", "Tab",      "Delete",
                                     "Home",   "End",    "PageUp",    "PageDown", "Start"};
    // Adds F1 to F12, A to Z and 0 to 9, which with the 15 names above makes 63.
    for (int i = 1; i <= 12; ++i) list.push_back("F" + std::to_string(i));
    for (char c = 'A'; c <= 'Z'; ++c) list.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) list.emplace_back(1, c);
    return list;
  }();
  return names;
}

std::optional<std::string> FindKeyName(std::string_view anyCase) {
  for (const std::string& name : KeyNames()) {
    if (SameIgnoringCase(name, anyCase)) return name;
  }
  return std::nullopt;
}

// An unknown name comes back exactly as given: "pageup" becomes "PageUp", while "Foo" stays "Foo".
std::string CanonicalKeyName(std::string_view name) {
  return FindKeyName(name).value_or(std::string(name));
}

}  // namespace engine
