#pragma once
// A lip-sync blend system for faces drawn as sprites: it swaps the picture of the face's
// mouth sprite, one picture per mouth shape, and shows the idle mouth (a smile) while
// the face is not speaking.
//
// Scene fields: "mouth" (the mouth's SpriteRenderer), "idleSprite", and "shapeSprites",
// one picture per shape in the order rest, A, E, O, U, M, F, L.

#include <vector>

#include "engine/audio/blend_system.h"
#include "engine/fields.h"
#include "engine/ref.h"

namespace engine {
class SpriteRenderer;
}

namespace Quillon::Tallo {

class MouthSpriteBlendSystem : public engine::BlendSystem {
 public:
  void ApplyShape(engine::MouthShape shape, bool speaking) override;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 private:
  engine::Ref<engine::SpriteRenderer> mouth;
  engine::AssetRef idleSprite;
  std::vector<engine::AssetRef> shapeSprites;

  const engine::AssetRef* shown = nullptr;
};

}  // namespace Quillon::Tallo
