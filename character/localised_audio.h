#pragma once
// The Tallo's voice in every language but English: its hello, catchphrase and counts as
// named sound groups of the audio manager, which picks the clip of the current language.
// Numbers and indexes outside the tables are ignored without a message.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"

class LocalisedAudio : public engine::Component {
 public:
  static constexpr size_t COUNTING_TABLES = 20;

  void PlayHelloVO(float delay);
  void PlayCatchphraseVO(float delay);
  void PlayCountingVO(int32_t number);

  int32_t TalloNum() const { return _tlNum; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnEnable() override;

 private:
  // The sound group at element i of the table, or null.
  static const std::string* At(const std::vector<std::string>& table, int64_t i);
  void Play(const std::string* group, float delay);
  const std::vector<std::string>& CountingTable() const;

  // Element n - 1 is Tallo n's sound group.
  std::vector<std::string> _hello;
  std::vector<std::string> _catchphrases;
  // Table n - 1 is Tallo n's; its element k says the count k.
  std::array<std::vector<std::string>, COUNTING_TABLES> _counting;
  int32_t _tlNum = 0;
};
