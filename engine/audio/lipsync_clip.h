#pragma once
// A lip-sync clip: an Ogg clip plus a timeline of mouth shapes, in a small JSON file
// beside the audio:
//
//   { "audio": "tallo_03_hello.ogg", "duration": 1.234,
//     "shapes": [ {"time": 0.0, "shape": "rest"}, {"time": 0.08, "shape": "A"} ] }
//
// "audio" is relative to the JSON file's folder. Times ascend and lie within the
// duration, which may not exceed the audio's length. A timeline that breaks a rule is
// mended (sorted, cut to the audio) with one error line naming the file.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/mouth_shape.h"

namespace engine {

class AudioManager;

struct LipsyncKey {
  double time = 0.0;
  MouthShape shape = MouthShape::Rest;
};

class LipsyncClip {
 public:
  std::string path;   // asset path of the JSON file
  std::string audio;  // asset path of the clip
  double duration = 0.0;
  std::vector<LipsyncKey> shapes;  // ascending times

  // The shape at `time` seconds into the clip: the last key at or before it; rest
  // before the first key and from the end of the clip on.
  MouthShape ShapeAt(double time) const;

  // The clip at the asset path (read once and kept), or null with one error line; its
  // audio's length is looked up through the audio manager.
  static std::shared_ptr<const LipsyncClip> Load(const std::string& assetPath, AudioManager& audio);
  // `audioLength` is the audio's length in seconds (0: unknown, not checked).
  static std::shared_ptr<const LipsyncClip> FromJson(const nlohmann::json& root,
                                                     const std::string& assetPath,
                                                     double audioLength);
  // The clip of a lip-sync file's text at that asset path (uncached), its audio's length
  // looked up through the audio manager; null with one error line.
  static std::shared_ptr<const LipsyncClip> FromText(const std::string& text,
                                                     const std::string& assetPath,
                                                     AudioManager& audio);
  static void ClearCache();
};

}  // namespace engine
