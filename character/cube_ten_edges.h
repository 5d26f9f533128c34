#pragma once
// The four edge strips on a cube's front face that outline a ten or a twenty.

#include "engine/color.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace Quillon::Tallo {

class CubeTenEdges : public engine::Component {
 public:
  // Set in the cube template: the strips along the top, bottom, left and right side.
  engine::Ref<engine::GameObject> up;
  engine::Ref<engine::GameObject> down;
  engine::Ref<engine::GameObject> left;
  engine::Ref<engine::GameObject> right;

  // Shows the strips named by the flags, hides the others, and colours all four.
  void ShowEdges(bool isUp, bool isDown, bool isLeft, bool isRight, const engine::Color& color);

  void Fields(engine::FieldIO& io) override;

 protected:
  // Every strip starts hidden and red, so a cube outside a ten shows none.
  void OnCreate() override;

 private:
  void SetEdgeColor(const engine::Color& color);
};

}  // namespace Quillon::Tallo
