/*
 * Destroys a transform's children, last to first, and returns the same transform for chaining.
 */
#include "shell/extensions.h"

#include "engine/world.h"

namespace Quillon {

engine::Transform& Extensions::RemoveAllChildren(engine::Transform& transform,
                                                 bool useImmediate) {
  engine::World& world = transform.GetGameObject().GetWorld();
  // Counting down keeps the remaining indexes valid even if destroying a child shortens the list;
  // with no children, i starts at -1.
  for (int i = static_cast<int>(transform.ChildCount()) - 1; i >= 0; --i) {
    engine::GameObject& child = transform.GetChild(static_cast<size_t>(i))->GetGameObject();
    if (useImmediate) {
      world.DestroyImmediate(&child);
    } else {
      world.Destroy(&child);
    }
  }
  return transform;
}

}  // namespace Quillon
