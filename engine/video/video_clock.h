#pragma once
// The clock of a playing clip, in game seconds: it stands while the clip is stopped or
// preparing and moves with the game's frame time while it plays, so a headless run on a
// fixed step shows the same picture at the same game time every run.

namespace engine {

class VideoClock {
 public:
  double Time() const { return time; }
  bool Running() const { return running; }
  // Starts moving from the next frame on: the frame that starts the clip shows its
  // first picture.
  void Start() {
    running = true;
    justStarted = true;
  }
  void Pause() { running = false; }
  void Set(double seconds) { time = seconds < 0.0 ? 0.0 : seconds; }
  // Called once per frame with the frame's length.
  void Advance(double dt) {
    if (!running) return;
    if (justStarted) {
      justStarted = false;
      return;
    }
    if (dt > 0.0) time += dt;
  }

 private:
  double time = 0.0;
  bool running = false;
  bool justStarted = false;
};

}  // namespace engine
