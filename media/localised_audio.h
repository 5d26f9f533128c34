#pragma once
// The Tallo's voice in every language but English: sound-group names per Tallo. For
// now it holds its scene tables; playing comes with the audio manager.

#include <array>
#include <string>
#include <vector>

#include "engine/object.h"

class LocalisedAudio : public engine::Component {
 public:
  static constexpr size_t COUNTING_TABLES = 20;

  void Fields(engine::FieldIO& io) override;

 private:
  // Element n - 1 is Tallo n's sound group.
  std::vector<std::string> _hello;
  std::vector<std::string> _catchphrases;
  // Table n - 1 is Tallo n's; its element k says the count k.
  std::array<std::vector<std::string>, COUNTING_TABLES> _counting;
  int _tlNum = 0;
};
