#pragma once
// The audio manager: plays named sound groups (fire and forget, with a volume factor
// and a delay on the game clock), single clips for audio sources, and music playlists
// that loop with a cross-fade; stops buses; mutes everything or the playlists; routes
// voices through audio mixer groups; keeps the current language of localized groups;
// lowers the other buses while a voice speaks (the mixer file's ducking).
//
// Every play, stop, mute, language and level change is recorded in the event recorder's
// "sounds" section with the game time, so a run's dump shows what was heard.
//
// A play names a group and the scene object asking; an unknown group is one warning
// naming both, and nothing plays. Each group holds at most `maxPlays` voices (a default
// cap applies when it sets none): a new play past the cap stops the group's oldest.

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_ducking.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/clip_header_loader.h"
#include "engine/audio/sound_groups.h"

namespace engine {

class GameObject;
class World;

// One clip played by an audio source.
struct ClipPlay {
  std::string clip;  // asset path
  std::string bus = "voice";
  std::string output;  // mixer group "Mixer/Group", empty for none
  float volume = 1.0f;
  bool loop = false;
  const GameObject* caller = nullptr;
};

// A stream of samples fed from the main thread, e.g. a video's sound. `clip` and `group`
// only name it in the record.
struct StreamPlay {
  std::string clip;
  std::string group;
  std::string bus = "sfx";
  float volume = 1.0f;
  int rate = 48000;
  int channels = 2;
  const GameObject* caller = nullptr;
};

class AudioManager {
 public:
  static constexpr int DEFAULT_MAX_PLAYS = 8;
  static constexpr size_t MAX_VOICES = 32;
  static constexpr const char* DEFAULT_LANGUAGE = "en";
  static constexpr const char* SECTION = "sounds";

  // Without a backend the manager plays nothing but still records.
  explicit AudioManager(std::unique_ptr<AudioBackend> backend = nullptr);
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  // Runs Update at the start of each of the world's frames, on its clock.
  void Attach(World& world);

  // Reads the groups and mixer files; false (with error lines) when one is missing or
  // broken, keeping whatever could be read. The headers of the clips the groups name in
  // the current language are then read in the background.
  bool LoadGroups(const std::string& assetPath = "audio/groups.json");
  bool LoadMixers(const std::string& assetPath = "audio/mixers.json");
  // The same from a file's text; `label` names it in the error lines.
  bool LoadGroupsText(const std::string& text, const std::string& label);
  bool LoadMixersText(const std::string& text, const std::string& label);
  void SetSoundData(SoundData data);
  void AddMixer(AudioMixer mixer);
  const SoundData& Data() const { return data; }

  // Sound groups.
  bool HasGroup(std::string_view group) const;
  void Play(std::string_view group, float volume = 1.0f, float delay = 0.0f,
            const GameObject* caller = nullptr);
  // Gets the group's clips for the current language (English for a fallback) ready.
  void PreloadGroup(std::string_view group);
  void PreloadClip(const std::string& clip);
  // Clips found missing are looked for again at their next use (for files that arrive
  // while the game runs, as the browser's voice packages do).
  void ForgetMissingClips();
  // Stops every voice on the bus and drops its pending plays (and its playlists).
  void StopBus(std::string_view bus);

  // Everything silent / back (voices keep their place while muted).
  void MuteAll();
  void UnmuteAll();
  bool IsMuted() const { return muted; }
  // Music playlists only.
  void MuteAllPlaylists();
  void UnmuteAllPlaylists();
  bool ArePlaylistsMuted() const { return playlistsMuted; }
  void PlayPlaylist(std::string_view name);
  void StopPlaylist(std::string_view name);
  bool IsPlaylistPlaying(std::string_view name) const;

  // The language of localized groups, a locale code; clips fall back to English.
  const std::string& Language() const { return language; }
  void SetLanguage(std::string_view code);

  // Mixers.
  const AudioMixer* FindMixer(std::string_view name) const;
  void SetDucking(AudioDucking value) { ducking = std::move(value); }
  const AudioDucking& Ducking() const { return ducking; }
  // Sets an exposed parameter in dB; live voices routed below it follow at once.
  bool SetMixerFloat(std::string_view mixer, std::string_view parameter, float decibels);
  // The gain of a "Mixer/Group" output: 1 for none, 0 for one that does not exist.
  float OutputGain(std::string_view output) const;
  bool IsOutput(std::string_view output) const;
  // Whether the output exists; an unknown one is one warning per name for the run.
  bool CheckOutput(const std::string& output, const GameObject* caller);

  // Single clips (audio sources). 0 when nothing could start.
  VoiceId PlayClip(const ClipPlay& play);
  void StopVoice(VoiceId id);
  bool IsPlaying(VoiceId id) const;
  // Seconds into the clip, 0 when not playing.
  double VoiceTime(VoiceId id) const;
  void SetVoiceOutput(VoiceId id, const std::string& output);

  // Streams: a voice on a bus that plays the samples queued into it (interleaved 16-bit at
  // the play's rate and channel count) until StopVoice. It is muted, stopped with its bus
  // and recorded like any other voice. 0 (one error line) for a rate or channel count
  // that cannot be played.
  static constexpr int MIN_STREAM_RATE = 8000;
  static constexpr int MAX_STREAM_RATE = 192000;
  VoiceId PlayStream(const StreamPlay& play);
  // Samples for a stream still playing (ignored for any other voice).
  void QueueStream(VoiceId id, std::span<const int16_t> samples);
  // Length of a clip in seconds from its header, 0 when it cannot be used.
  double ClipLength(const std::string& clip);

  // Starts due plays, steps playlists and cross-fades, drops ended voices, applies levels.
  void Update(double now);
  double Now() const { return now; }
  size_t VoiceCount() const { return voices.size(); }
  size_t PendingCount() const { return pending.size(); }
  size_t GroupVoiceCount(std::string_view group) const;
  AudioBackend* Backend() const { return backend.get(); }
  // Blocks until the background header reads are done (tests and benchmarks).
  void WaitForClipHeaders() { headers.WaitForAll(); }

 private:
  struct Voice {
    VoiceId id = 0;
    std::string group;
    std::string playlist;
    std::string clip;
    std::string bus;
    std::string output;
    float volume = 1.0f;
    float pitch = 1.0f;
    float fade = 1.0f;
    double start = 0.0;
    double length = 0.0;  // seconds of real play (clip length / pitch)
    bool loop = false;
    int streamRate = 0;  // non-zero: a stream fed by QueueStream
    int streamChannels = 0;
    double fadeFrom = 0.0, fadeTo = 0.0;  // cross-fade window
    float fadeStart = 1.0f, fadeEnd = 1.0f;
    float appliedGain = -1.0f;
  };
  struct Pending {
    double due = 0.0;
    std::string group;
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
  };
  struct PlaylistState {
    std::string name;
    size_t track = 0;
    VoiceId voice = 0;
    double trackEnd = 0.0;
    bool nextStarted = false;
  };
  struct ClipState {
    bool usable = false;
    double seconds = 0.0;
    bool preloaded = false;
  };

  const ClipState& Clip(const std::string& clip);
  Voice* FindVoice(VoiceId id);
  const Voice* FindVoice(VoiceId id) const;
  VoiceId StartVoice(Voice voice);
  void StopVoiceAt(size_t index, std::string_view reason);
  void StartGroupPlay(const Pending& play);
  void StartPlaylistTrack(PlaylistState& state, float fadeIn);
  float VoiceGain(const Voice& voice) const;
  void ApplyGains();
  // Whether a voice of the ducking's voice bus is heard now.
  bool Speaking() const;
  void Record(nlohmann::json entry) const;
  // Queues the headers of the clips the groups and playlists name in the language.
  void QueueHeaders(std::string_view languageCode);

  std::unique_ptr<AudioBackend> backend;
  SoundData data;
  std::map<std::string, AudioMixer, std::less<>> mixers;
  std::map<std::string, ClipState, std::less<>> clips;
  std::vector<Voice> voices;  // oldest first
  std::deque<Pending> pending;
  std::vector<PlaylistState> playlists;
  std::string language = DEFAULT_LANGUAGE;
  bool muted = false;
  bool playlistsMuted = false;
  double now = 0.0;
  VoiceId nextVoice = 1;
  std::shared_ptr<bool> attached;
  std::vector<std::string> unknownOutputs;
  AudioDucking ducking;
  ClipHeaderLoader headers;
};

}  // namespace engine
