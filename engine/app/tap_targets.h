#pragma once
// Every object a tap can land on now: an active UI graphic under a canvas that catches
// the pointer, or an active object with an enabled box collider in front of the main
// camera. Each gets its screen rectangle (pixels, origin bottom-left: for UI its
// rectangle, for a collider the box around its projected corners) and whether a tap at
// the rectangle's centre would reach it, found by the same hit test as a real tap (the
// hit lands on the object or on one of its children, on the screen).
//
// The dump's "tappable" section: [{ "path": ..., "rect": [x, y, w, h], "reachable": b }].

#include <nlohmann/json.hpp>

namespace engine {

class World;

nlohmann::json TapTargets(const World& world);

}  // namespace engine
