/*
 * Swaps the mouth sprite to match the spoken shape, with the idle sprite for silence and for
 * shapes that have no picture. The pointer to the sprite last set is kept in shown, which lets
 * ApplyShape skip calls that change nothing. Fields clears that pointer on loading, so the next
 * call sets the sprite anew.
 */
#include "character/mouth_sprite_blend_system.h"

#include "engine/audio/mouth_shape.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/render/sprite_renderer.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<MouthSpriteBlendSystem> REGISTER{
    "MouthSpriteBlendSystem", "Quillon.Tallo.MouthSpriteBlendSystem"};
}  // namespace

void MouthSpriteBlendSystem::ApplyShape(engine::MouthShape shape, bool speaking) {
  const auto index = static_cast<size_t>(shape);
  const engine::AssetRef* sprite = &idleSprite;
  // The index is checked because the list may be shorter than the number of shapes.
  if (speaking && index < shapeSprites.size() && !shapeSprites[index].Empty()) {
    sprite = &shapeSprites[index];
  }
  engine::SpriteRenderer* renderer = mouth.Get();
  // The picture only changes with the shape, not every frame.
  if (!renderer || sprite == shown || sprite->Empty()) return;
  renderer->SetSprite(sprite->path);
  shown = sprite;
}

void MouthSpriteBlendSystem::Fields(engine::FieldIO& io) {
  io("mouth", mouth);
  io("idleSprite", idleSprite);
  io("shapeSprites", shapeSprites);
  if (!io.Reading()) return;
  // shown can point into shapeSprites, whose elements may have moved or changed during loading, so
  // the old pointer must not be kept.
  shown = nullptr;
  if (shapeSprites.size() != static_cast<size_t>(engine::MOUTH_SHAPE_COUNT)) {
    engine::Log::Error("[MouthSpriteBlendSystem] Fields: " + std::to_string(shapeSprites.size()) +
                       " shape sprites instead of " + std::to_string(engine::MOUTH_SHAPE_COUNT) +
                       "; the missing shapes show the idle mouth.");
  }
  MarkReady();
}

void MouthSpriteBlendSystem::State(engine::FieldIO& io) {
  io("sprite", shown ? shown->path : std::string());
}

}  // namespace Quillon::Tallo
