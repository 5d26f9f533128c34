/*
 * Keeps the list of sounding voices and drives an optional backend from it. Group plays, single
 * clips, sample streams and playlist tracks all end in StartVoice, which checks the clip, makes
 * room and sets the first gain; delayed group plays wait in `pending` first. Update, run by the
 * world's frame-start hook, moves `now` on, starts what is due, steps fades and ducking and
 * removes ended voices. New voices go to the back of the list, so the lowest index is the oldest,
 * which the limits rely on.
 */
#include "engine/audio/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/ogg_info.h"
#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace engine {

namespace {

std::string CallerName(const GameObject* caller) {
  return caller ? caller->GetTransform().Path() : std::string("none");
}

// A recorder entry built field by field (nested initializer lists copy every value).
class Entry {
 public:
  explicit Entry(const char* event) { json["event"] = event; }
  template <class T>
  Entry& operator()(const char* key, T&& value) {
    json[key] = std::forward<T>(value);
    return *this;
  }
  // Moves the object out, so an Entry can be converted once, at the end of its chain of calls.
  operator nlohmann::json() { return std::move(json); }

 private:
  nlohmann::json json = nlohmann::json::object();
};

// Times a hair early still count as due: the clock adds up frame steps.
constexpr double TIME_SLACK = 1e-6;

}  // namespace

AudioManager::AudioManager(std::unique_ptr<AudioBackend> backendValue)
    : backend(std::move(backendValue)) {}

AudioManager::~AudioManager() {
  // Ends the token that the world's hook looks at, so a hook that outlives the manager does
  // nothing instead of calling into it.
  attached.reset();
  if (backend) {
    for (const Voice& v : voices) backend->Stop(v.id);
  }
}

void AudioManager::Attach(World& world) {
  // A second Attach replaces the token, which turns off the hook left by the first; otherwise
  // Update would run from both.
  attached = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive = attached;
  World* w = &world;
  world.AddFrameStartHook([this, alive, w] {
    if (alive.lock()) Update(w->GetClock().time);
  });
  // Starting from the world's clock keeps the first Update from seeing all the time before Attach
  // as one elapsed step.
  now = world.GetClock().time;
}

bool AudioManager::LoadGroups(const std::string& assetPath) {
  std::optional<std::string> text = Resources::TryLoadText(assetPath);
  if (!text) {
    Log::Error("[AudioManager] LoadGroups: the sound group file is missing. File=" + assetPath);
    return false;
  }
  return LoadGroupsText(*text, assetPath);
}

bool AudioManager::LoadGroupsText(const std::string& text, const std::string& label) {
  std::string why;
  std::optional<nlohmann::json> root = ParseJson(text, &why);
  if (!root) {
    Log::Error("[AudioManager] LoadGroups: the sound group file is not valid JSON. File=" + label +
               " Detail=" + why);
    return false;
  }
  SetSoundData(SoundData::FromJson(*root, label));
  // Needs the new sound data in place, because the clips to queue are taken from it.
  QueueHeaders(language);
  // JSON that is valid but not an object has already replaced the sound data at this point; the
  // caller learns of it by the false result.
  return root->is_object();
}

bool AudioManager::LoadMixers(const std::string& assetPath) {
  std::optional<std::string> text = Resources::TryLoadText(assetPath);
  if (!text) {
    Log::Error("[AudioManager] LoadMixers: the mixer file is missing. File=" + assetPath);
    return false;
  }
  return LoadMixersText(*text, assetPath);
}

bool AudioManager::LoadMixersText(const std::string& text, const std::string& label) {
  std::string why;
  std::optional<nlohmann::json> parsed = ParseJson(text, &why);
  if (!parsed || !parsed->is_object() || !parsed->contains("mixers") ||
      !(*parsed)["mixers"].is_object()) {
    Log::Error("[AudioManager] LoadMixers: the file is not JSON with a \"mixers\" object. File=" +
               label + (why.empty() ? std::string() : " Detail=" + why));
    return false;
  }
  nlohmann::json& root = *parsed;
  for (auto it = root["mixers"].begin(); it != root["mixers"].end(); ++it) {
    AddMixer(AudioMixer::FromJson(it.key(), *it, label));
  }
  // A file without a "ducking" entry leaves the present ducking rules as they are.
  if (root.contains("ducking")) SetDucking(AudioDucking::FromJson(root["ducking"], label));
  return true;
}

void AudioManager::SetSoundData(SoundData value) {
  data = std::move(value);
}

void AudioManager::AddMixer(AudioMixer mixer) {
  // The name is copied out first because the mixer itself is moved in the next call. A mixer of
  // the same name is replaced.
  std::string name = mixer.Name();
  mixers.insert_or_assign(std::move(name), std::move(mixer));
}

bool AudioManager::HasGroup(std::string_view group) const {
  return data.groups.find(group) != data.groups.end();
}

// Clip, volume and pitch are settled when the play is asked for, so a delayed play keeps its clip
// even if the language changes while it waits. An unknown group or one without a usable list logs
// a warning and plays nothing.
void AudioManager::Play(std::string_view groupName, float volume, float delay,
                        const GameObject* caller) {
  auto it = data.groups.find(groupName);
  if (it == data.groups.end()) {
    Log::Warning("[AudioManager] Play: no sound group named '" + std::string(groupName) +
                 "'. Caller=" + CallerName(caller));
    return;
  }
  SoundGroup& group = it->second;
  const std::string* clip = group.Choose(language);
  if (!clip) {
    Log::Warning("[AudioManager] Play: sound group '" + group.name + "' has no clips for '" +
                 language + "' or English. Caller=" + CallerName(caller));
    return;
  }
  Pending play;
  play.group = group.name;
  play.clip = *clip;
  // A negative, infinite or NaN volume becomes 0. There is no upper limit here, so a caller can
  // ask for more than the group's own volume.
  play.volume = group.volume * std::max(0.0f, std::isfinite(volume) ? volume : 0.0f);
  // An empty or reversed range takes pitchMin and draws no random number.
  play.pitch = group.pitchMin < group.pitchMax ? Random::Range(group.pitchMin, group.pitchMax)
                                               : group.pitchMin;
  const float wait = std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f;
  play.due = now + wait;
  // Recorded before the start or the queueing, so in the record the request comes ahead of the
  // "start" or "drop" it causes.
  Record(Entry("play")("group", play.group)("clip", play.clip)(
      "language", group.localized ? language : std::string())("bus", group.bus)(
      "volume", play.volume)("pitch", play.pitch)("delay", wait)("time", now)("caller",
                                                                              CallerName(caller)));
  if (wait <= 0.0f) {
    StartGroupPlay(play);
    return;
  }
  // Pending plays of one group obey the group's cap too: the oldest gives way.
  const size_t cap = static_cast<size_t>(group.maxPlays > 0 ? group.maxPlays : DEFAULT_MAX_PLAYS);
  size_t waiting = 0;
  for (const Pending& p : pending) waiting += p.group == play.group ? 1 : 0;
  if (waiting >= cap) {
    // Plays are appended as they are asked for, so the first match is the earliest request, not
    // the one due soonest. With a cap of 2, a third delayed play removes the first.
    auto oldest = std::find_if(pending.begin(), pending.end(),
                               [&](const Pending& p) { return p.group == play.group; });
    Record(Entry("drop")("group", oldest->group)("clip", oldest->clip)("reason", "limit")("time",
                                                                                          now));
    pending.erase(oldest);
  }
  pending.push_back(std::move(play));
}

void AudioManager::PreloadGroup(std::string_view groupName) {
  auto it = data.groups.find(groupName);
  if (it == data.groups.end()) return;
  if (const auto* list = it->second.ClipsFor(language)) {
    for (const std::string& clip : *list) PreloadClip(clip);
  }
}

// Clip makes the entry that the next line looks up. A usable clip is handed to the backend once;
// an unusable one returns early, its error having been logged when the header was first read.
void AudioManager::PreloadClip(const std::string& clip) {
  auto found = clips.find(clip);
  if (found != clips.end() && found->second.preloaded) return;
  Clip(clip);
  ClipState& state = clips[clip];
  if (!state.usable) return;
  state.preloaded = true;
  if (backend) backend->Preload(clip);
}

// Returns what is known of a clip, reading its header on the first request. Failures are kept as
// well, so a bad clip is logged once and its header is not asked for again.
const AudioManager::ClipState& AudioManager::Clip(const std::string& clip) {
  auto it = clips.find(clip);
  if (it != clips.end()) return it->second;
  ClipState state;
  ClipHeaderLoader::Header header = headers.Get(clip);
  std::string error = std::move(header.error);
  if (header.info) {
    // Refusing a length of 0 also keeps VoiceTime from taking a remainder by zero for a looping
    // clip.
    if (header.info->seconds <= 0.0) {
      error = "the clip holds no audio";
    } else {
      state.usable = true;
      state.seconds = header.info->seconds;
    }
  }
  if (!state.usable) Log::Error("[AudioManager] LoadClip: " + error + ". Clip=" + clip);
  return clips.emplace(clip, state).first->second;
}

double AudioManager::ClipLength(const std::string& clip) {
  const ClipState& state = Clip(clip);
  return state.usable ? state.seconds : 0.0;
}

void AudioManager::StartGroupPlay(const Pending& play) {
  auto it = data.groups.find(play.group);
  // The sound data may have been replaced while the play waited; a group that is gone is dropped
  // without a message.
  if (it == data.groups.end()) return;
  const SoundGroup& group = it->second;
  const size_t cap = static_cast<size_t>(group.maxPlays > 0 ? group.maxPlays : DEFAULT_MAX_PLAYS);
  // More than one voice may have to go, as PlayStream adds to a group without looking at the cap
  // and new data can lower it. With 5 voices and a cap of 3, three are stopped so that the new one
  // makes 3.
  while (GroupVoiceCount(group.name) >= cap) {
    for (size_t i = 0; i < voices.size(); ++i) {
      if (voices[i].group == group.name) {
        StopVoiceAt(i, "limit");
        break;
      }
    }
  }
  Voice voice;
  voice.group = group.name;
  voice.clip = play.clip;
  voice.bus = group.bus;
  voice.volume = play.volume;
  voice.pitch = play.pitch;
  StartVoice(std::move(voice));
}

// Starts a voice its caller has filled in and returns its id, or 0 when the clip cannot be used. A
// voice with a stream rate has no clip to look up, so its `clip` serves only as a label in the
// record.
VoiceId AudioManager::StartVoice(Voice voice) {
  const bool stream = voice.streamRate > 0;
  if (!stream) {
    const ClipState& state = Clip(voice.clip);
    if (!state.usable) return 0;
    // Music streams; everything else is held decoded.
    if (!state.preloaded && voice.playlist.empty()) PreloadClip(voice.clip);
    // The length is in seconds of play, not of clip: 3 seconds at pitch 1.5 last 2. The lower
    // bound avoids dividing by zero.
    voice.length = state.seconds / std::max(0.01f, voice.pitch);
  }
  // Comes after the clip check, so that a clip that cannot play does not cost a sounding voice its
  // place.
  if (voices.size() >= MAX_VOICES) {
    // The oldest effect or voice makes room; music and streams go last.
    size_t victim = 0;
    for (size_t i = 0; i < voices.size(); ++i) {
      if (voices[i].playlist.empty() && voices[i].streamRate == 0) {
        // If no effect is found, `victim` stays 0 and the oldest voice goes, whatever its kind.
        victim = i;
        break;
      }
    }
    StopVoiceAt(victim, "voices");
  }
  voice.id = nextVoice++;
  voice.start = now;
  // Worked out before the backend starts, so mutes, mixer levels and present ducking hold from the
  // first sample.
  const float gain = VoiceGain(voice);
  if (backend && stream) {
    backend->StartPcm(voice.id, voice.streamRate, voice.streamChannels, gain);
  } else if (backend) {
    backend->Start(voice.id, {voice.clip, gain, voice.pitch, voice.loop, !voice.playlist.empty()});
  }
  Record(Entry("start")("voice", voice.id)("group", voice.group)("playlist", voice.playlist)(
      "clip", voice.clip)("bus", voice.bus)("output", voice.output)("gain", gain)("time", now));
  // Remembering what the backend was given lets ApplyGains skip this voice until its gain changes.
  voice.appliedGain = gain;
  voices.push_back(std::move(voice));
  // A voice starting lowers at once the buses that duck without an attack (a sound
  // started with it is not heard above it, not even for a frame).
  if (voices.back().bus == ducking.VoiceBus() && gain > 0.0f) {
    // With 0 seconds, only buses whose attack is 0 move, and they go fully down; the others wait
    // for Update.
    ducking.Step(true, 0.0);
    ApplyGains();
  }
  return voices.back().id;
}

// Later voices move down by one place, so a caller that goes on looping must walk from the back or
// leave its loop. The entry is recorded before the erase, while `voice` still refers to an
// element.
void AudioManager::StopVoiceAt(size_t index, std::string_view reason) {
  const Voice& voice = voices[index];
  if (backend) backend->Stop(voice.id);
  Record(Entry("stop")("voice", voice.id)("group", voice.group)("clip", voice.clip)(
      "reason", reason)("time", now));
  voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(index));
}

size_t AudioManager::GroupVoiceCount(std::string_view group) const {
  return static_cast<size_t>(std::count_if(voices.begin(), voices.end(),
                                           [&](const Voice& v) { return v.group == group; }));
}

void AudioManager::StopBus(std::string_view bus) {
  Record(Entry("stop-bus")("bus", bus)("time", now));
  // Delayed plays go too, or they would start on the bus after it was stopped. Their bus is looked
  // up in the group's present data.
  std::erase_if(pending, [&](const Pending& p) {
    auto it = data.groups.find(p.group);
    return it != data.groups.end() && it->second.bus == bus;
  });
  // The playlist's state must go along with its voices; otherwise Update would start the next
  // track when the current one was due to end.
  std::erase_if(playlists, [&](const PlaylistState& s) {
    auto it = data.playlists.find(s.name);
    return it != data.playlists.end() && it->second.bus == bus;
  });
  for (size_t i = voices.size(); i-- > 0;) {
    if (voices[i].bus == bus) StopVoiceAt(i, "bus");
  }
}

// Muted voices keep running at gain 0 and end on time, so sound comes back where it would have
// been and not where it was muted.
void AudioManager::MuteAll() {
  muted = true;
  playlistsMuted = true;
  Record(Entry("mute")("time", now));
  ApplyGains();
}

void AudioManager::UnmuteAll() {
  muted = false;
  // Clears the playlist mute too, even when MuteAllPlaylists had set it separately.
  playlistsMuted = false;
  Record(Entry("unmute")("time", now));
  ApplyGains();
}

void AudioManager::MuteAllPlaylists() {
  playlistsMuted = true;
  Record(Entry("mute-playlists")("time", now));
  ApplyGains();
}

void AudioManager::UnmuteAllPlaylists() {
  playlistsMuted = false;
  Record(Entry("unmute-playlists")("time", now));
  ApplyGains();
}

void AudioManager::PlayPlaylist(std::string_view name) {
  auto it = data.playlists.find(name);
  if (it == data.playlists.end()) {
    Log::Warning("[AudioManager] PlayPlaylist: no playlist named '" + std::string(name) + "'");
    return;
  }
  // Asking again for a playlist that is playing changes nothing; the track is not restarted.
  if (IsPlaylistPlaying(name)) return;
  Record(Entry("playlist")("playlist", it->first)("time", now));
  PlaylistState state;
  state.name = it->first;
  StartPlaylistTrack(state, 1.0f);
  // A playlist with no playable track is not kept, so IsPlaylistPlaying stays false and a later
  // call tries again.
  if (state.voice != 0) playlists.push_back(std::move(state));
}

// Starts the track at `state.track`, or the next one that can be used, and sets `state.voice` to 0
// if none can. A `fadeIn` of 1 starts at full level; a lower value is where the rise to 1 begins.
void AudioManager::StartPlaylistTrack(PlaylistState& state, float fadeIn) {
  const Playlist& list = data.playlists.find(state.name)->second;
  state.voice = 0;
  // A track that cannot be used (already logged) is skipped.
  for (size_t tries = 0; tries < list.tracks.size() && state.voice == 0; ++tries) {
    Voice voice;
    voice.playlist = list.name;
    voice.clip = list.tracks[state.track % list.tracks.size()];
    voice.bus = list.bus;
    voice.volume = list.volume;
    voice.fade = fadeIn;
    if (fadeIn < 1.0f) {
      voice.fadeFrom = now;
      voice.fadeTo = now + list.crossfade;
      voice.fadeStart = fadeIn;
      voice.fadeEnd = 1.0f;
    }
    state.voice = StartVoice(std::move(voice));
    // Wraps at the end: with 3 tracks, a bad track 2 leads to (2 + 1) % 3 = 0. The loop tries each
    // track at most once, so a list of bad tracks ends.
    if (state.voice == 0) state.track = (state.track + 1) % list.tracks.size();
  }
  if (state.voice == 0) {
    Log::Error("[AudioManager] PlayPlaylist: no track of playlist '" + list.name +
               "' can be played");
    return;
  }
  // The voice was appended just above, so FindVoice finds it.
  state.trackEnd = now + FindVoice(state.voice)->length;
  state.nextStarted = false;
}

void AudioManager::StopPlaylist(std::string_view name) {
  auto it = std::find_if(playlists.begin(), playlists.end(),
                         [&](const PlaylistState& s) { return s.name == name; });
  if (it == playlists.end()) return;
  playlists.erase(it);
  Record(Entry("stop-playlist")("playlist", name)("time", now));
  // During a cross-fade two voices carry the playlist's name, and both must stop.
  for (size_t i = voices.size(); i-- > 0;) {
    if (voices[i].playlist == name) StopVoiceAt(i, "playlist");
  }
}

bool AudioManager::IsPlaylistPlaying(std::string_view name) const {
  return std::any_of(playlists.begin(), playlists.end(),
                     [&](const PlaylistState& s) { return s.name == name; });
}

void AudioManager::SetLanguage(std::string_view code) {
  const bool changed = code != language;
  language = code.empty() ? std::string(DEFAULT_LANGUAGE) : std::string(code);
  Record(Entry("language")("language", language)("time", now));
  if (changed) QueueHeaders(language);
  // Groups made ready for the old language get their clips in the new one.
  std::vector<std::string> ready;
  // The names are gathered first and preloaded after the walk. A localized group counts as ready
  // when the first clip of any of its language lists is preloaded.
  for (const auto& [name, group] : data.groups) {
    if (!group.localized) continue;
    for (const auto& [key, list] : group.clips) {
      // An empty list has no front element to look up, so it is treated as not found.
      auto c = list.empty() ? clips.end() : clips.find(list.front());
      if (c != clips.end() && c->second.preloaded) {
        ready.push_back(name);
        break;
      }
    }
  }
  for (const std::string& name : ready) PreloadGroup(name);
}

const AudioMixer* AudioManager::FindMixer(std::string_view name) const {
  auto it = mixers.find(name);
  return it == mixers.end() ? nullptr : &it->second;
}

bool AudioManager::SetMixerFloat(std::string_view mixerName, std::string_view parameter,
                                 float decibels) {
  auto it = mixers.find(mixerName);
  if (it == mixers.end() || !it->second.SetFloat(parameter, decibels)) {
    Log::Warning("[AudioManager] SetMixerFloat: no mixer '" + std::string(mixerName) +
                 "' with the parameter '" + std::string(parameter) + "'");
    return false;
  }
  Record(
      Entry("level")("mixer", mixerName)("parameter", parameter)("value", decibels)("time", now));
  ApplyGains();
  return true;
}

// "Main/Effects" names the group "Effects" of the mixer "Main". The split is at the first slash,
// so further slashes belong to the group's name. An empty output means unrouted and is accepted.
bool AudioManager::IsOutput(std::string_view output) const {
  if (output.empty()) return true;
  const size_t slash = output.find('/');
  if (slash == std::string_view::npos) return false;
  const AudioMixer* mixer = FindMixer(output.substr(0, slash));
  return mixer && mixer->HasGroup(output.substr(slash + 1));
}

bool AudioManager::CheckOutput(const std::string& output, const GameObject* caller) {
  if (IsOutput(output)) return true;
  // Each unknown name is warned about once, however many voices are sent there.
  if (std::find(unknownOutputs.begin(), unknownOutputs.end(), output) == unknownOutputs.end()) {
    unknownOutputs.push_back(output);
    Log::Warning("[AudioManager] Route: no mixer group '" + output +
                 "'; voices sent there play unrouted. Caller=" + CallerName(caller));
  }
  return false;
}

float AudioManager::OutputGain(std::string_view output) const {
  if (output.empty() || !IsOutput(output)) return 1.0f;
  const size_t slash = output.find('/');
  // IsOutput has already shown that the slash, the mixer and the group exist, so the pointer is
  // not null.
  return FindMixer(output.substr(0, slash))->GroupGain(output.substr(slash + 1));
}

// Plays one clip outside the sound groups: no group cap applies, only the limit on all voices. The
// record keeps the volume as asked, before it is clamped.
VoiceId AudioManager::PlayClip(const ClipPlay& play) {
  Record(Entry("play")("clip", play.clip)("bus", play.bus)("output", play.output)(
      "volume", play.volume)("delay", 0.0)("time", now)("caller", CallerName(play.caller)));
  Voice voice;
  voice.clip = play.clip;
  voice.bus = play.bus;
  voice.output = play.output;
  voice.volume = std::clamp(play.volume, 0.0f, 1.0f);
  voice.loop = play.loop;
  return StartVoice(std::move(voice));
}

VoiceId AudioManager::PlayStream(const StreamPlay& play) {
  if (play.rate < MIN_STREAM_RATE || play.rate > MAX_STREAM_RATE || play.channels < 1 ||
      play.channels > 2) {
    Log::Error(
        "[AudioManager] PlayStream: the stream's format cannot be played. Detail=" + play.clip +
        ": " + std::to_string(play.rate) + " Hz, " + std::to_string(play.channels) + " channel(s)");
    return 0;
  }
  Record(
      Entry("play")("group", play.group)("clip", play.clip)("bus", play.bus)("volume", play.volume)(
          "stream", true)("delay", 0.0)("time", now)("caller", CallerName(play.caller)));
  Voice voice;
  voice.group = play.group;
  voice.clip = play.clip;
  voice.bus = play.bus;
  // Clamping does not remove a NaN, so the value is tested for being finite first.
  voice.volume = std::clamp(std::isfinite(play.volume) ? play.volume : 0.0f, 0.0f, 1.0f);
  voice.streamRate = play.rate;
  voice.streamChannels = play.channels;
  return StartVoice(std::move(voice));
}

void AudioManager::QueueStream(VoiceId id, std::span<const int16_t> samples) {
  const Voice* voice = FindVoice(id);
  // Samples that arrive after the voice has been stopped, or for a voice that plays a clip, are
  // dropped quietly.
  if (!voice || voice->streamRate == 0 || samples.empty()) return;
  if (backend) backend->QueuePcm(id, samples);
}

void AudioManager::StopVoice(VoiceId id) {
  for (size_t i = 0; i < voices.size(); ++i) {
    if (voices[i].id == id) {
      StopVoiceAt(i, "stop");
      return;
    }
  }
}

// An ended voice stays in the list until the next Update, so this can remain true for the rest of
// a frame.
bool AudioManager::IsPlaying(VoiceId id) const {
  return FindVoice(id) != nullptr;
}

// Position in the clip's own seconds. After 2 seconds at pitch 1.5 it is 3, and the stored length
// is multiplied back by the pitch to match. A looping clip of 3 seconds gives 1 when 7 have been
// played. The value moves on with Update, not between frames.
double AudioManager::VoiceTime(VoiceId id) const {
  const Voice* voice = FindVoice(id);
  if (!voice) return 0.0;
  const double played = std::max(0.0, now - voice->start);
  const double clipTime = played * voice->pitch;
  const double clipLength = voice->length * voice->pitch;
  return voice->loop ? std::fmod(clipTime, clipLength) : std::min(clipTime, clipLength);
}

void AudioManager::SetVoiceOutput(VoiceId id, const std::string& output) {
  if (Voice* voice = FindVoice(id)) {
    voice->output = output;
    ApplyGains();
  }
}

AudioManager::Voice* AudioManager::FindVoice(VoiceId id) {
  for (Voice& v : voices) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

const AudioManager::Voice* AudioManager::FindVoice(VoiceId id) const {
  for (const Voice& v : voices) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

float AudioManager::VoiceGain(const Voice& voice) const {
  // Playlist voices look only at their own flag and the rest only at `muted`, which is why MuteAll
  // sets both.
  const bool silent = voice.playlist.empty() ? muted : playlistsMuted;
  if (silent) return 0.0f;
  // The factors multiply: volume 0.8, fade 0.5, output 1 and ducking 0.25 give 0.1.
  return voice.volume * voice.fade * OutputGain(voice.output) * ducking.Gain(voice.bus);
}

bool AudioManager::Speaking() const {
  return std::any_of(voices.begin(), voices.end(), [this](const Voice& v) {
    // A voice that is muted or at zero level does not count, so it does not lower the music for
    // something nobody hears.
    return v.bus == ducking.VoiceBus() && VoiceGain(v) > 0.0f;
  });
}

void AudioManager::ApplyGains() {
  for (Voice& voice : voices) {
    const float gain = VoiceGain(voice);
    // An exact comparison is enough: unchanged inputs give the same float, and the backend is
    // called just for changes.
    if (gain == voice.appliedGain) continue;
    voice.appliedGain = gain;
    if (backend) backend->SetGain(voice.id, gain);
  }
}

// The order of the steps matters: due plays start first, playlists move on, fades are stepped and
// ended voices go, and only then are ducking and gains worked out from the voices that remain.
void AudioManager::Update(double time) {
  const double elapsed = time - now;
  now = time;
  if (backend) {
    std::vector<std::string> problems;
    backend->Update(problems);
    for (const std::string& problem : problems) Log::Error(problem);
  }
  // Plays that are due, in the order they were asked for.
  std::vector<Pending> due;
  for (auto it = pending.begin(); it != pending.end();) {
    // A play due at 1.0 starts when the clock shows 0.9999995, rather than a whole frame later.
    if (it->due <= now + TIME_SLACK) {
      due.push_back(std::move(*it));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  for (const Pending& play : due) StartGroupPlay(play);

  // Playlists: the next track starts `crossfade` seconds before the current one ends.
  for (PlaylistState& state : playlists) {
    const Playlist& list = data.playlists.find(state.name)->second;
    // A track ending at 60 with a cross-fade of 2 hands over at 58. `nextStarted` goes back to
    // false once the new track starts.
    if (state.nextStarted || now + TIME_SLACK < state.trackEnd - list.crossfade) continue;
    // Must happen before StartPlaylistTrack, which overwrites `state.voice` and can move the
    // voices in memory, leaving `old` dangling.
    if (Voice* old = FindVoice(state.voice); old && list.crossfade > 0.0f) {
      old->fadeFrom = now;
      old->fadeTo = now + list.crossfade;
      // Fading from the present level avoids a jump when the track is still on its way up.
      old->fadeStart = old->fade;
      old->fadeEnd = 0.0f;
    }
    state.nextStarted = true;
    state.track = (state.track + 1) % list.tracks.size();
    StartPlaylistTrack(state, list.crossfade > 0.0f ? 0.0f : 1.0f);
  }
  // A playlist whose tracks all failed to start has voice 0 and ends here, instead of being tried
  // again each frame.
  std::erase_if(playlists, [](const PlaylistState& s) { return s.voice == 0; });

  // Cross-fades step; ended voices go.
  for (size_t i = voices.size(); i-- > 0;) {
    // Walking from the back lets a voice be erased without skipping the next one.
    Voice& voice = voices[i];
    if (voice.fadeTo > voice.fadeFrom) {
      // For a fade from 58 to 60, the time 58.5 gives t = 0.25, so a voice going from 1 to 0
      // stands at 0.75.
      const double t =
          std::clamp((now - voice.fadeFrom) / (voice.fadeTo - voice.fadeFrom), 0.0, 1.0);
      voice.fade = voice.fadeStart + static_cast<float>(t) * (voice.fadeEnd - voice.fadeStart);
      if (t >= 1.0) {
        // Equal times mark the fade as finished, so it is not stepped again. A voice that faded to
        // nothing is stopped, while one that faded in plays on.
        voice.fadeFrom = voice.fadeTo = 0.0;
        if (voice.fadeEnd <= 0.0f) {
          StopVoiceAt(i, "faded");
          continue;
        }
      }
    }
    // Looping voices and streams have no end by the clock; they last until stopped or until the
    // backend reports them over.
    const bool ended =
        !voice.loop && voice.streamRate == 0 && now + TIME_SLACK >= voice.start + voice.length;
    if (ended || (backend && !backend->IsPlaying(voice.id))) {
      // The clock can be ahead of the backend, so the backend is told to stop as well. A voice
      // that ends this way leaves no "stop" entry in the record.
      if (backend) backend->Stop(voice.id);
      voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Runs after ended voices are gone, so the release begins in the frame the last voice ends.
  // ApplyGains follows to send the new fades and depths in the same frame.
  ducking.Step(Speaking(), elapsed);
  ApplyGains();
}

void AudioManager::QueueHeaders(std::string_view languageCode) {
  std::vector<std::string> wanted;
  auto add = [&](const std::string& clip) {
    // Clips whose state is already known are left out, whether they proved usable or not.
    if (clips.find(clip) == clips.end()) wanted.push_back(clip);
  };
  for (const auto& [name, group] : data.groups) {
    if (const auto* list = group.ClipsFor(languageCode)) {
      for (const std::string& clip : *list) add(clip);
    }
  }
  for (const auto& [name, list] : data.playlists) {
    for (const std::string& track : list.tracks) add(track);
  }
  headers.Queue(wanted);
}

void AudioManager::Record(nlohmann::json entry) const {
  EventRecorder::Record(SECTION, std::move(entry));
}

}  // namespace engine
