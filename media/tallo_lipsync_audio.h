#pragma once
// The Tallo's lip-synced voice (English): a hello, catchphrases in a shuffled order that
// never repeats a clip twice in a row, and counts, played on the lip-sync player of the
// Tallo's face. A catchphrase can wait a delay; a new catchphrase or Stop replaces or
// cancels the one waiting.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class LipsyncPlayer;
}

namespace Quillon::Tallo {

// One Tallo's clips of one kind; Name is a label for whoever sets up the scene.
struct TaloLipsyncList {
  std::string Name;
  std::vector<engine::AssetRef> LipsyncData;

  void Fields(engine::FieldIO& io) {
    io("Name", Name);
    io("LipsyncData", LipsyncData);
  }
};

class TalloLipsyncAudio : public engine::Component {
 public:
  // Binds the voice to the Tallo's number and to the lip-sync player on its face.
  void Init(int32_t talloNumValue, engine::GameObject* face);
  // Routes the voice through that mixer group ("Mixer/Group").
  void SetAudioMixerGroup(const std::string& group);
  void PlayHelloVO();
  void PlayRandomCatchphraseVO(float delay);
  void PlayCountingVO(int32_t number);
  void Stop();

  int32_t TalloNum() const { return talloNum; }
  engine::GameObject* Face() const { return faceRig.Get(); }
  engine::LipsyncPlayer* Lipsync() const { return lipsync.Get(); }
  const std::string& AudioMixerGroup() const { return audioMixerGroup; }
  bool HasPendingCatchphrase() const;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  // This Tallo's entry of a table, or null (with an error naming the operation).
  TaloLipsyncList* Entry(std::vector<TaloLipsyncList>& table, const char* operation);
  engine::Routine DelayedPlay(engine::AssetRef clip, float delay);
  void PreloadOwnClips();

  // Tables for the whole row: entry n - 1 is Tallo n's.
  std::vector<TaloLipsyncList> catchphasesData;
  std::vector<TaloLipsyncList> countingData;
  std::vector<TaloLipsyncList> helloData;
  int32_t talloNum = 0;
  int32_t catchphasesDataIndex = 0;
  engine::Ref<engine::LipsyncPlayer> lipsync;
  engine::RoutineHandle audioRoutine;
  engine::Ref<engine::GameObject> faceRig;
  std::string audioMixerGroup;
  bool preloaded = false;
};

}  // namespace Quillon::Tallo
