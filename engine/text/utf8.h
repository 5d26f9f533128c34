#pragma once
// Text from outside the program (files, scripts, names, the command line) may hold any
// bytes; log lines and JSON need well-formed UTF-8. These make it so.

#include <string>
#include <string_view>

namespace engine {

// True when the text is well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The text with each ill-formed sequence (its longest valid-looking prefix, at least one
// byte) replaced by U+FFFD. Well-formed text comes back unchanged.
std::string ToValidUtf8(std::string_view text);

}  // namespace engine
