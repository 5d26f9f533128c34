#pragma once
// Easing curves for tweens: map a tween's progress t in [0, 1] to the share of the
// way from its start value to its end value. Every curve gives exactly 0 at t = 0
// and exactly 1 at t = 1; Back and Elastic overshoot in between.

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;
inline constexpr float DEFAULT_OVERSHOOT = 1.70158f;

inline constexpr std::array<Ease, 31> ALL_EASES = {
    Ease::Linear,      Ease::InSine,     Ease::OutSine,      Ease::InOutSine, Ease::InQuad,
    Ease::OutQuad,     Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,  Ease::InOutCubic,
    Ease::InQuart,     Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,   Ease::OutQuint,
    Ease::InOutQuint,  Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo, Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,   Ease::InOutBack,
    Ease::InElastic,   Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

// t is clamped to [0, 1]. overshoot only affects the Back curves (how far they
// swing past the ends); 0 turns them into plain cubics.
float Evaluate(Ease ease, float t, float overshoot = DEFAULT_OVERSHOOT);

// The enumerator's name, e.g. "OutBack".
std::string_view EaseName(Ease ease);

// The names in enumerator order, so scene files can name an ease ("OutBack").
std::span<const std::string_view> EnumNames(Ease);

// Reads a name as written by EaseName, ignoring case ("outback" works too).
// Empty for unknown names; the caller logs where the name came from.
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace engine
