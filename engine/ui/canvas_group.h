#pragma once
// Settings for a whole UI subtree: its alpha multiplies the alpha of every graphic in
// and below its object; with Interactable false no control below it reacts; with
// BlocksRaycasts false its graphics let the pointer through to whatever is beneath
// (other UI, then the world). Groups nest: alphas multiply, and any group up the chain
// can switch interaction or raycasts off, up to a group that ignores its parents.
// A disabled CanvasGroup component has no effect.
//
// Scene fields: "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups".

#include "engine/object.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  float Alpha = 1.0f;
  bool Interactable = true;
  bool BlocksRaycasts = true;
  bool IgnoreParentGroups = false;

  // What the groups in and above `object` add up to.
  static float AlphaOf(const GameObject& object);
  static bool AllowsInteraction(const GameObject& object);
  static bool AllowsRaycasts(const GameObject& object);

  void Fields(FieldIO& io) override;
};

}  // namespace engine
