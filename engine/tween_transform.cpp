/*
 * Builds position and scale tweens from the getter-and-setter forms of `TweenEngine::To`. The
 * public functions pick a space, an axis or the scale; the helpers wrap the transform in lambdas,
 * and `Keyed` attaches the key and token before the builder goes back to the caller. Nothing moves
 * at the call itself: the engine runs the lambdas from `Step`, so even a zero duration takes
 * effect only there. `CancelTweens` relies on `Keyed` using the same GameObject address as its
 * key.
 */
#include "engine/tween_transform.h"

namespace engine {

namespace {

enum class Space { World, Local };

glm::vec3 Read(const Transform& transform, Space space) {
  return space == Space::World ? transform.Position() : transform.LocalPosition();
}

void Write(Transform& transform, Space space, const glm::vec3& position) {
  if (space == Space::World) {
    transform.SetPosition(position);
  } else {
    transform.SetLocalPosition(position);
  }
}

// The tween keeps a raw pointer: the AliveToken stops it before the object's
// memory goes away (destroyed objects are freed at the end of the frame).
TweenBuilder Keyed(TweenBuilder builder, Transform& transform) {
  return builder.Target(&transform.GetGameObject(), transform.GetAliveToken());
}

TweenBuilder MoveVector(TweenEngine& tweens, Transform& transform, Space space, glm::vec3 to,
                        float duration) {
  Transform* t = &transform;
  // The getter runs once, when the delay ends; after that each step writes all three coordinates,
  // so changes made to the position elsewhere meanwhile are overwritten.
  return Keyed(tweens.To([t, space] { return Read(*t, space); },
                         [t, space](glm::vec3 p) { Write(*t, space, p); }, to, duration),
               transform);
}

// Tweens one axis, leaving the other two as they are at each step.
TweenBuilder MoveAxis(TweenEngine& tweens, Transform& transform, Space space, int axis, float to,
                      float duration) {
  Transform* t = &transform;
  // This is a float tween, so `OnUpdate` gets the coordinate itself, not a 0 to 1 share: going
  // from x = 1 to 5, an eased share of 0.5 passes 3.
  return Keyed(tweens.To([t, space, axis] { return Read(*t, space)[axis]; },
                         [t, space, axis](float v) {
                           // Read afresh on every call, so `MoveX` and `MoveY` can run together on
                           // one transform; a position kept from the start would undo the other
                           // tween's progress.
                           glm::vec3 p = Read(*t, space);
                           p[axis] = v;
                           Write(*t, space, p);
                         },
                         to, duration),
               transform);
}

}  // namespace

TweenBuilder Move(TweenEngine& tweens, Transform& transform, glm::vec3 to, float duration) {
  return MoveVector(tweens, transform, Space::World, to, duration);
}
TweenBuilder MoveX(TweenEngine& tweens, Transform& transform, float to, float duration) {
  return MoveAxis(tweens, transform, Space::World, 0, to, duration);
}
TweenBuilder MoveY(TweenEngine& tweens, Transform& transform, float to, float duration) {
  return MoveAxis(tweens, transform, Space::World, 1, to, duration);
}
TweenBuilder MoveZ(TweenEngine& tweens, Transform& transform, float to, float duration) {
  return MoveAxis(tweens, transform, Space::World, 2, to, duration);
}

TweenBuilder MoveLocal(TweenEngine& tweens, Transform& transform, glm::vec3 to, float duration) {
  return MoveVector(tweens, transform, Space::Local, to, duration);
}
TweenBuilder MoveLocalX(TweenEngine& tweens, Transform& transform, float to, float duration) {
  return MoveAxis(tweens, transform, Space::Local, 0, to, duration);
}
TweenBuilder MoveLocalY(TweenEngine& tweens, Transform& transform, float to, float duration) {
  return MoveAxis(tweens, transform, Space::Local, 1, to, duration);
}
TweenBuilder MoveLocalZ(TweenEngine& tweens, Transform& transform, float to, float duration) {
  return MoveAxis(tweens, transform, Space::Local, 2, to, duration);
}

TweenBuilder Scale(TweenEngine& tweens, Transform& transform, glm::vec3 to, float duration) {
  Transform* t = &transform;
  return Keyed(tweens.To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                         to, duration),
               transform);
}

size_t CancelTweens(TweenEngine& tweens, const Transform& transform) {
  // Matches by key alone, so delayed calls and other tweens given this GameObject as target end
  // too, without their completion callbacks.
  return tweens.CancelAll(&transform.GetGameObject());
}

}  // namespace engine
