#pragma once
// Animation clips: keyframe tracks on objects below an animator, named by their path
// relative to the animator's object ("" is the object itself, "hips/Spine/LeftArm" a bone
// below it).
//
// A clip file (JSON); the same object may also be written inline in a controller:
//   { "name": "Wave", "length": 1.0, "loop": true,
//     "tracks": [
//       { "path": "hips/Spine/LeftArm", "property": "rotation",
//         "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 90]], [1, [0, 0, 0]]] },
//       { "path": "hips", "property": "position", "interpolation": "smooth",
//         "keys": [[0, [0, 0, 0]], [0.5, [0, 0.2, 0]]] },
//       { "path": "hips/Spine", "property": "quaternion", "keys": [[0, [0, 0, 0, 1]]] },
//       { "path": "", "property": "scale", "keys": [[0, [1, 1, 1]]] },
//       { "path": "eyelids", "property": "active", "keys": [[0, false], [0.2, true]] },
//       { "path": "mouth", "property": "sprite", "keys": [[0, "art/face/a.svg"]] },
//       { "path": "cursor", "property": "color", "keys": [[0, [1, 1, 1, 0]], [0.3, [1, 1, 1, 1]]] }
//       ] }
//
// Properties: "position" and "scale" (local, [x, y, z]); "rotation" (local Euler degrees
// [x, y, z], interpolated angle by angle, so two keys may turn more than 180 degrees);
// "quaternion" (local rotation as [x, y, z, w], interpolated along the shortest arc);
// "active" (the object's own active flag); "sprite" (the picture of the SpriteRenderer on
// that object, "" for none); "color" ([r, g, b, a], of the SpriteRenderer on that object, else
// of its UI graphic). "rotation" and "quaternion" drive the same rotation.
// Interpolation between keys: "linear" (default), "smooth" (eases out of and into each
// key) or "step" (holds each key until the next); "active" and "sprite" always step.
// Keys are [time in seconds, value] in ascending time. Before its first key a track holds
// the first value, after its last key the last value. "length" defaults to the time of the
// latest key. A looping clip wraps its time; a clip that does not loop holds its end pose.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/sprite.h"

namespace engine {

// What a track drives. Euler and quaternion tracks both drive Rotation.
enum class ClipProperty { Position, Rotation, Scale, Active, Sprite, Color };

enum class KeyInterpolation { Linear, Smooth, Step };

struct ClipTrack {
  std::string path;
  ClipProperty property = ClipProperty::Position;
  KeyInterpolation interpolation = KeyInterpolation::Linear;
  bool eulerKeys = false;          // rotation keys are Euler degrees, not quaternions
  std::vector<float> times;        // ascending
  std::vector<glm::vec4> values;   // xyz for vectors and Euler angles, xyzw for quaternions
                                   // and colours, x = 0 or 1 for the active flag
  std::vector<SpritePtr> sprites;  // sprite keys (null shows none)

  glm::vec3 SampleVector(float time) const { return glm::vec3(SampleValue(time)); }
  glm::vec4 SampleValue(float time) const;
  glm::quat SampleRotation(float time) const;
  // The key in effect at that time, for the stepping properties.
  size_t KeyAt(float time) const;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<ClipTrack> tracks;

  // The time inside the clip that a state time maps to: wrapped when looping, else held
  // within [0, length].
  float LocalTime(float stateTime) const;

  // A clip from its JSON; errors name `where` and skip the broken track or key.
  static std::shared_ptr<const AnimationClip> Parse(const nlohmann::json& json,
                                                    const std::string& where);
  // A clip from a clip file's text; null (logged, naming `where`) when it is not JSON.
  static std::shared_ptr<const AnimationClip> ParseText(const std::string& text,
                                                        const std::string& where);
  // The clip of an asset file, read once and shared; null (logged once) when unreadable.
  static std::shared_ptr<const AnimationClip> Load(const std::string& assetPath);
};

}  // namespace engine
