#include "gameplay/game_tweens.h"

#include "engine/log.h"

namespace Fennick {

engine::TweenEngine& GameTweens() {
  if (engine::TweenEngine* current = engine::TweenEngine::Current()) return *current;
  static engine::TweenEngine fallback;
  static bool warned = false;
  if (!warned) {
    warned = true;
    engine::Log::Warning("[Game] Tweens: no tween engine is running; motion will not play.");
  }
  return fallback;
}

}  // namespace Fennick
