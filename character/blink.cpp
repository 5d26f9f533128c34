/*
 * Blinks by switching two eyelid objects on and off in an endless routine. The names from the
 * scene are resolved once on creation, and the routine begins on start, when both references are
 * settled. An eyelid that was not found stays null and is skipped, so the other eye still blinks.
 */
#include "character/blink.h"

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/random.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<Blink> REGISTER{"Blink", "Quillon.Tallo.Blink"};
}  // namespace

void Blink::Fields(engine::FieldIO& io) {
  io("leftName", leftName);
  io("rightName", rightName);
  io("intervalMin", intervalMin);
  io("intervalMax", intervalMax);
  io("blinkDuration", blinkDuration);
}

void Blink::OnCreate() {
  left = FindEyelid(leftName);
  right = FindEyelid(rightName);
}

engine::GameObject* Blink::FindEyelid(const std::string& path) const {
  // An empty path would name the face itself, which must never be hidden.
  engine::Transform* found = path.empty() ? nullptr : GetTransform().Find(path);
  if (!found) {
    engine::Log::Warning("[Blink] No eyelid at \"" + path + "\" below " + GetTransform().Path() +
                         "; that eye does not blink.");
    return nullptr;
  }
  return &found->GetGameObject();
}

void Blink::OnStart() {
  StartRoutine(BlinkRoutine());
}

void Blink::ShowEyelids(bool shown) {
  if (engine::GameObject* l = left.Get()) l->SetActive(shown);
  if (engine::GameObject* r = right.Get()) r->SetActive(shown);
}

engine::Routine Blink::BlinkRoutine() {
  ShowEyelids(false);
  co_await engine::WaitForSeconds{FIRST_OPEN_SECONDS};
  while (true) {
    ShowEyelids(true);
    co_await engine::WaitForSeconds{blinkDuration};
    ShowEyelids(false);
    // Drawn anew for each blink. With the defaults the lids show for 0.08 s and hide for 3 to 6 s,
    // so blinks begin about 3.08 to 6.08 s apart.
    co_await engine::WaitForSeconds{engine::Random::Range(intervalMin, intervalMax)};
  }
}

}  // namespace Quillon::Tallo
