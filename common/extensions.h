#pragma once
// Small shared helpers: child removal, alpha replacement, in-place shuffle and the
// animator parameter check.

#include <string_view>
#include <utility>
#include <vector>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/random.h"

namespace engine {
class Animator;
}

namespace Quillon {

class Extensions {
 public:
  // Destroys every child's object, from the last child down to the first; at once
  // when useImmediate, else at the end of the frame. Returns the same transform.
  static engine::Transform& RemoveAllChildren(engine::Transform& transform, bool useImmediate);

  // The colour with its alpha replaced (not multiplied) by value.
  static engine::Color AdjustA(engine::Color color, float value) {
    color.a = value;
    return color;
  }

  // Fisher-Yates, drawing from the engine's shared generator: lists of 0 or 1
  // elements are left alone and draw nothing.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    const int n = static_cast<int>(list.size());
    if (n - 1 < 1) return;
    for (int i = 0; i < n - 1; ++i) {
      const int j = engine::Random::Range(i, n);
      T atI = std::move(list[i]);
      T atJ = std::move(list[j]);
      list[i] = std::move(atJ);
      list[j] = std::move(atI);
    }
  }

  // True when one of the animator's parameters has exactly that name.
  static bool ContainsParam(const engine::Animator& animator, std::string_view paramName);
};

}  // namespace Quillon
