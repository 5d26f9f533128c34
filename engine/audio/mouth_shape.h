#pragma once
// The mouth shapes a lip-sync timeline names, and their text forms ("rest", "A", ...).

#include <optional>
#include <string_view>

namespace engine {

// Rest: closed and relaxed; A: open (A, I, AH); E: wide (E, EE); O: round; U: pucker
// (U, OO, W, Q); M: closed lips (M, B, P); F: teeth on lip (F, V); L: tongue (L, TH, D, T, N).
enum class MouthShape { Rest, A, E, O, U, M, F, L };

inline constexpr int MOUTH_SHAPE_COUNT = 8;

std::string_view MouthShapeName(MouthShape shape);
// The shape of a timeline name (exact spelling), or nothing.
std::optional<MouthShape> ParseMouthShape(std::string_view name);

}  // namespace engine
