#pragma once
// Tweens of a transform's position and scale. Each one starts from the transform's
// value when it begins (after its delay), is keyed by the transform's GameObject
// (so CancelTweens or CancelAll(&gameObject) stops it) and stops silently once the
// object is destroyed. Everything the builder offers (ease, delay, loops,
// callbacks) still applies; Target() would replace the object key.

#include "engine/object.h"
#include "engine/tween.h"

namespace engine {

// World position.
TweenBuilder Move(TweenEngine& tweens, Transform& transform, glm::vec3 to, float duration);
TweenBuilder MoveX(TweenEngine& tweens, Transform& transform, float to, float duration);
TweenBuilder MoveY(TweenEngine& tweens, Transform& transform, float to, float duration);
TweenBuilder MoveZ(TweenEngine& tweens, Transform& transform, float to, float duration);

// Local position (relative to the parent).
TweenBuilder MoveLocal(TweenEngine& tweens, Transform& transform, glm::vec3 to, float duration);
TweenBuilder MoveLocalX(TweenEngine& tweens, Transform& transform, float to, float duration);
TweenBuilder MoveLocalY(TweenEngine& tweens, Transform& transform, float to, float duration);
TweenBuilder MoveLocalZ(TweenEngine& tweens, Transform& transform, float to, float duration);

// Local scale.
TweenBuilder Scale(TweenEngine& tweens, Transform& transform, glm::vec3 to, float duration);

// Cancels every tween keyed by the transform's GameObject; returns how many.
size_t CancelTweens(TweenEngine& tweens, const Transform& transform);

}  // namespace engine
