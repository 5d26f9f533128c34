/*
 * Computes an eased value with one switch over the curve, and turns curves into names and back.
 * Many curves come from a few building blocks: flipping an "in" curve gives its "out" form, and
 * InOut joins two scaled halves. Bounce is built the other way round, from its "out" form. Names
 * are tied to enumerators by position alone, so a new curve needs its place in the enum, in
 * ALL_EASES, in NAMES and in the switch.
 */
#include "engine/ease.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Indexed by the enumerator's value, in declaration order.
constexpr std::array<std::string_view, ALL_EASES.size()> NAMES = {
    "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
    "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
    "InOutQuart",  "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
    "InOutExpo",   "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
    "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce",
};

// Four parabolas of equal steepness, each shifted to its own centre and raised so that neighbours
// meet. At t = 1 / 2.75 the first gives 1, and the second gives 0.25 + 0.75 = 1 as well.
float OutBounce(float t) {
  constexpr float N = 7.5625f;
  constexpr float D = 2.75f;
  if (t < 1.0f / D) return N * t * t;
  if (t < 2.0f / D) {
    t -= 1.5f / D;
    return N * t * t + 0.75f;
  }
  if (t < 2.5f / D) {
    t -= 2.25f / D;
    return N * t * t + 0.9375f;
  }
  t -= 2.625f / D;
  return N * t * t + 0.984375f;
}

// Mirrors an "in" curve into the second half of an "in-out" one.
template <class In>
float InOut(float t, In in) {
  // With a square as the "in" curve, t = 0.25 gives 0.5 * 0.5 * 0.5 = 0.125 and t = 0.75 gives
  // 0.875. The halves meet at 0.5 because in(1) is 1.
  return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float InPower(float t, int power) {
  float result = t;
  for (int i = 1; i < power; ++i) result *= t;
  return result;
}

float OutPower(float t, int power) {
  return 1.0f - InPower(1.0f - t, power);
}

float InBack(float t, float s) {
  // Negative while t is below s / (s + 1), about 0.63 for the default overshoot: this is the swing
  // behind the start.
  return t * t * ((s + 1.0f) * t - s);
}

float InElastic(float t) {
  // The exponential grows towards 1 while the sine repeats every 0.3 of t. At t = 1 the sine's
  // argument is -PI / 2, so the result lands on 1.
  return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * PI / 3.0f));
}

float InOutElastic(float t) {
  constexpr float C = 2.0f * PI / 4.5f;
  // Both branches give 0.5 at t = 0.5, where the sine is -1 and the exponential is 1, so the curve
  // has no jump there.
  if (t < 0.5f) return -0.5f * std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * C);
  return 0.5f * std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * C) + 1.0f;
}

}  // namespace

float Evaluate(Ease ease, float t, float overshoot) {
  // The ends are exact by construction, whatever rounding the formulas do.
  if (!(t > 0.0f)) return 0.0f;  // also catches NaN
  // Past this point t lies strictly between 0 and 1, so the circle curves never take the root of a
  // negative number. The exponential curves need the early returns too: InExpo would start at
  // 2^-10 instead of 0.
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * PI * 0.5f);
    case Ease::OutSine:
      return std::sin(t * PI * 0.5f);
    case Ease::InOutSine:
      return 0.5f - 0.5f * std::cos(t * PI);
    case Ease::InQuad:
      return InPower(t, 2);
    case Ease::OutQuad:
      return OutPower(t, 2);
    case Ease::InOutQuad:
      return InOut(t, [](float x) { return InPower(x, 2); });
    case Ease::InCubic:
      return InPower(t, 3);
    case Ease::OutCubic:
      return OutPower(t, 3);
    case Ease::InOutCubic:
      return InOut(t, [](float x) { return InPower(x, 3); });
    case Ease::InQuart:
      return InPower(t, 4);
    case Ease::OutQuart:
      return OutPower(t, 4);
    case Ease::InOutQuart:
      return InOut(t, [](float x) { return InPower(x, 4); });
    case Ease::InQuint:
      return InPower(t, 5);
    case Ease::OutQuint:
      return OutPower(t, 5);
    case Ease::InOutQuint:
      return InOut(t, [](float x) { return InPower(x, 5); });
    case Ease::InExpo:
      return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return InOut(t, [](float x) { return std::exp2(10.0f * x - 10.0f); });
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return InOut(t, [](float x) { return 1.0f - std::sqrt(1.0f - x * x); });
    case Ease::InBack:
      return InBack(t, overshoot);
    case Ease::OutBack:
      return 1.0f - InBack(1.0f - t, overshoot);
    case Ease::InOutBack:
      // The usual 1.525 factor keeps the in-out swing as wide as a one-sided one.
      return InOut(t, [overshoot](float x) { return InBack(x, overshoot * 1.525f); });
    case Ease::InElastic:
      return InElastic(t);
    case Ease::OutElastic:
      return 1.0f - InElastic(1.0f - t);
    case Ease::InOutElastic:
      return InOutElastic(t);
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOut(t, [](float x) { return 1.0f - OutBounce(1.0f - x); });
  }
  // Reached only by a value that is no enumerator; it is treated as linear.
  return t;
}

std::string_view EaseName(Ease ease) {
  const auto index = static_cast<size_t>(ease);
  // A negative value becomes a huge index in the cast, so this one comparison catches it too.
  return index < NAMES.size() ? NAMES[index] : std::string_view("Unknown");
}

// The argument's value is ignored; its type selects the overload, which is how the field codecs
// find the names of an enum.
std::span<const std::string_view> EnumNames(Ease) {
  return NAMES;
}

std::optional<Ease> ParseEase(std::string_view name) {
  const auto same = [name](std::string_view candidate) {
    // Comparing with both end iterators also compares lengths, so "Out" does not match "OutSine".
    return std::equal(name.begin(), name.end(), candidate.begin(), candidate.end(),
                      [](char a, char b) {
                        // tolower is undefined for negative values, which a plain char can hold,
                        // hence the casts.
                        return std::tolower(static_cast<unsigned char>(a)) ==
                               std::tolower(static_cast<unsigned char>(b));
                      });
  };
  for (Ease ease : ALL_EASES) {
    if (same(EaseName(ease))) return ease;
  }
  return std::nullopt;
}

}  // namespace engine
