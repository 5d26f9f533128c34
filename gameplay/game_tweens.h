#pragma once
// The tween engine for game components. When no engine has been set up (a bare world
// in a tool), a private one stands in so calls never fail; its tweens never advance.

#include "engine/tween.h"

namespace Fennick {

engine::TweenEngine& GameTweens();

}  // namespace Fennick
