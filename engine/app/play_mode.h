#pragma once
// Whether the game is actually playing (the runner's frame loop is live) or its scenes
// are only being built or inspected, e.g. by tools. Components that start services
// (analytics, crash reports) do so only while playing.

namespace engine {

class PlayMode {
 public:
  static bool IsPlaying() { return playing; }
  static void SetPlaying(bool value) { playing = value; }

 private:
  static inline bool playing = false;
};

}  // namespace engine
