#pragma once
// Where to tap an object: the screen point (pixels, origin bottom-left) at the centre of
// its UI rectangle (an object under a canvas with a rect transform or a graphic), else
// of its own box collider, else of the first box collider below it, seen by the main
// camera. Nothing when it has neither, is inactive, or the collider is behind the camera.

#include <glm/glm.hpp>
#include <optional>

namespace engine {

class GameObject;

std::optional<glm::vec2> ScreenCentreOf(GameObject& object);

}  // namespace engine
