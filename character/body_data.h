#pragma once
// The head sizes by which a face template is picked.

#include <array>
#include <span>
#include <string_view>

class BodyData {
 public:
  enum class HEAD_SIZE { Small = 0, Medium = 1, Large = 2 };

  // Names of the head sizes, so that scene files may write them as text.
  friend constexpr std::span<const std::string_view> EnumNames(HEAD_SIZE) {
    return HEAD_SIZE_NAMES;
  }

 private:
  static constexpr std::array<std::string_view, 3> HEAD_SIZE_NAMES{"Small", "Medium", "Large"};
};
