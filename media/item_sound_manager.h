#pragma once
// The game scene's narrator and effects: says each count (a closing form for the count
// that equals the Tallo's number) and plays the tap, celebration and video-intro
// effects, all as fire-and-forget plays of named sound groups.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"

namespace Fennick {

class ItemSoundManager : public engine::Component {
 public:
  // count is 1-based; a count outside the chosen list is ignored.
  void PlayNarratorCounting(int32_t talloNum, int32_t count);
  void PlaySFXTalloClick();
  void PlaySFXCelebration();
  void PlaySFXShowVideo();

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  void Play(const std::string& group);

  // Element k - 1 says the count k: plainly, and as the closing count of Tallo k.
  std::vector<std::string> voNarratorCount;
  std::vector<std::string> voNarratorCountHigh;
  std::string sfxTalloClick;
  std::string sfxCelebration;
  std::string sfxShowVideo;
};

}  // namespace Fennick
