/*
 * Shows a number as a sprite taken from a list of numerals. Init has to come first, because it
 * finds the sprite renderer that ChangeNumber draws with; it also decides whether the badge is
 * visible.
 */
#include "character/pipsy_sprite.h"

#include <string>

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<PipsySprite> REGISTER{"PipsySprite", "Quillon.Tallo.PipsySprite"};
}  // namespace

void PipsySprite::Fields(engine::FieldIO& io) {
  io("numbers", numbers);
}

void PipsySprite::State(engine::FieldIO& io) {
  io("talloId", talloId);
}

void PipsySprite::Init(int32_t talloIdValue, bool /*isStatic*/) {
  spriteRender = GetGameObject().GetComponent<engine::SpriteRenderer>();
  if (talloIdValue <= 0) {
    // Hiding leaves talloId as it was, so showing the same number again needs no new sprite.
    GetGameObject().SetActive(false);
    return;
  }
  GetGameObject().SetActive(true);
  // With ten numerals, 10 is shown as it is and 11 falls back to 1, which avoids the error in
  // ChangeNumber.
  const bool hasNumeral = talloIdValue <= static_cast<int32_t>(numbers.size());
  ChangeNumber(hasNumeral ? talloIdValue : 1);
}

void PipsySprite::ChangeNumber(int32_t newTalloId) {
  if (newTalloId == talloId) return;
  if (newTalloId < 1 || newTalloId > static_cast<int32_t>(numbers.size())) {
    engine::Log::Error("[PipsySprite] talloId is larger than 10. Talo=" +
                       std::to_string(newTalloId));
    return;
  }
  talloId = newTalloId;
  if (engine::SpriteRenderer* sprite = spriteRender.Get()) {
    // Numbers count from 1 and elements from 0, so number 5 takes element 4.
    sprite->SetSprite(numbers[static_cast<size_t>(newTalloId - 1)].path);
  }
}

void PipsySprite::OnDestroy() {
  if (engine::SpriteRenderer* sprite = spriteRender.Get()) GetWorld().Destroy(sprite);
  spriteRender.Reset();
}

}  // namespace Quillon::Tallo
