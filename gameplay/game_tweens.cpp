#include "gameplay/game_tweens.h"

namespace Fennick {

// Without a running engine (a bare world in a tool, or a world outliving its engine
// at shutdown) a private one takes the calls; its tweens never advance.
engine::TweenEngine& GameTweens() {
  if (engine::TweenEngine* current = engine::TweenEngine::Current()) return *current;
  static engine::TweenEngine fallback;
  return fallback;
}

}  // namespace Fennick
