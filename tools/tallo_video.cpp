// tallo_video [out-dir]: remakes the reward videos (tallo_01.webm ... tallo_20.webm) and
// the trailer (trailer.webm), drawn by the game's OpenGL renderer from the real Tallo
// prefab and row stage. A reward video: the Tallo glowing and celebrating in a shower of
// confetti beside its big bouncing numeral, with a jingle and, when
// assets/audio/voice/en/tallo_NN_praise.ogg exists, the Tallo's line of praise. The
// trailer: the row, a Tallo counting its cubes one by one, celebrations, the row again.
// The music is synthesised here; the ffmpeg program encodes (VP9 and Vorbis in WebM).
// Writes assets/video/ of the source tree unless given a folder. Needs a display and
// ffmpeg; tools/videos/make_videos builds and runs it under Xvfb.
//
// Exits 0 when every clip is written, 1 when one failed, 2 without a display or data.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/tallo.h"
#include "character/tallo_cube.h"
#include "character/tallo_globals.h"
#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "tools/support/offscreen.h"

namespace {

using Quillon::Tallo::Tallo;

constexpr const char* TALLO_PREFAB = "prefabs/tallo/tallo.json";
constexpr const char* SPARKLE = "art/cube/sparkle.svg";
constexpr const char* HALO = "art/cube/glow.svg";
constexpr const char* TRIGGER_CELEBRATION = "TriggerCelebration";
constexpr const char* TRIGGER_WAVE = "TriggerWave";
constexpr int WIDTH = 854;
constexpr int HEIGHT = 480;
constexpr int FPS = 30;
constexpr int SAMPLE_RATE = 48000;
constexpr double REWARD_SECONDS = 5.0;
constexpr double TRAILER_SECONDS = 20.0;
constexpr double PRAISE_DELAY = 0.9;  // the praise starts after the opening chord
constexpr int STEPS_PER_FRAME = 2;    // the world steps at 60 Hz, the video runs at 30
constexpr uint64_t SEED = 11;
// Video bit rates: twenty reward clips and the trailer stay within the 8 MiB the game
// allows for its videos, with room to spare.
constexpr int REWARD_KBPS = 400;
constexpr int TRAILER_KBPS = 440;
constexpr const char* MUSIC_GAIN = "1.8";
constexpr const char* LIMITER = "alimiter=limit=0.9:level=false";
constexpr float PI = 3.14159265f;

// ---- sound ----------------------------------------------------------------------------

// Stereo float samples at SAMPLE_RATE.
struct Track {
  // The constructor fills left first and sizes right from it, so this order matters. Both channels
  // have equal length, and the loops below check only left.size(). Five seconds give 240000
  // samples each.
  std::vector<float> left, right;
  explicit Track(double seconds)
      : left(static_cast<size_t>(seconds * SAMPLE_RATE)), right(left.size()) {}

  // A bell-like note: a sine and a softer octave with a quick attack and a decay.
  void Note(double start, double midi, double length, float gain, float pan = 0.0f) {
    const double freq = 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
    const size_t first = static_cast<size_t>(start * SAMPLE_RATE);
    const size_t count = static_cast<size_t>(length * SAMPLE_RATE);
    for (size_t i = 0; i < count && first + i < left.size(); ++i) {
      const double t = static_cast<double>(i) / SAMPLE_RATE;
      const double attack = std::min(1.0, t / 0.008);
      const double env = attack * std::exp(-t * 4.5 / length);
      const double s = std::sin(2 * PI * freq * t) + 0.35 * std::sin(4 * PI * freq * t) +
                       0.12 * std::sin(6 * PI * freq * t);
      const float v = static_cast<float>(s * env) * gain;
      left[first + i] += v * (1.0f - pan) * 0.5f;
      right[first + i] += v * (1.0f + pan) * 0.5f;
    }
  }
  void Chord(double start, std::initializer_list<double> notes, double length, float gain) {
    for (double n : notes) Note(start, n, length, gain);
  }
  // A soft shaker: filtered noise in short bursts, for the confetti.
  void Shaker(double start, double length, float gain) {
    engine::Random::Seed(SEED + 1);
    const size_t first = static_cast<size_t>(start * SAMPLE_RATE);
    float low = 0.0f;
    // The samples that start before the end of the stretch.
    const size_t count = static_cast<size_t>(std::ceil(length * SAMPLE_RATE));
    for (size_t i = 0; first + i < left.size() && i < count; ++i) {
      const double t = static_cast<double>(i) / SAMPLE_RATE;
      const double beat = std::fmod(t, 0.25) / 0.25;
      const float noise = engine::Random::Range(-1.0f, 1.0f);
      low += (noise - low) * 0.3f;
      const float v = (noise - low) * static_cast<float>(std::exp(-beat * 9.0)) * gain;
      left[first + i] += v;
      right[first + i] += v;
    }
  }

  // Writes a 44-byte header and interleaved 16-bit stereo samples. The integers are written as
  // they lie in memory, which matches WAV's little-endian layout on a little-endian machine.
  bool WriteWav(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two channels of two bytes make four bytes per sample pair, so a 5 second track has 960000
    // bytes of data.
    const uint32_t bytes = static_cast<uint32_t>(left.size() * 4);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 more header bytes follow this field's
    // start of counting, then the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format chunk, in fixed order: its size, 1 for plain PCM, channels, sample rate, bytes
    // per second, bytes per sample pair and bits per sample.
    u32(16);
    u16(1);
    u16(2);
    u32(SAMPLE_RATE);
    u32(SAMPLE_RATE * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (size_t i = 0; i < left.size(); ++i) {
      for (float v : {left[i], right[i]}) {
        const float c = std::clamp(v, -1.0f, 1.0f);
        // Full scale is 32000, a little under the 16-bit limit of 32767. Going through int16_t
        // keeps the sign pattern of negative values: -1.0 becomes -32000, stored as 33536.
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32000.0f))));
      }
    }
    // If the file could not be opened, the writes above did nothing and the stream is still in its
    // failed state, so this returns false.
    return static_cast<bool>(out);
  }
};

// The reward jingle: a rising arpeggio, a "ta-da" chord, a little tune under the praise
// and a shaker while the confetti falls. Its key rises a little with the Tallo's number.
Track RewardJingle(int number) {
  Track track(REWARD_SECONDS);
  // The key climbs a semitone per number and starts over after five: Tallos 1 to 5 get 60 to 64,
  // and Tallo 6 is back at 60.
  const double key = 60 + (number - 1) % 5;
  const double arpeggio[] = {0, 4, 7, 12};
  // The four notes start at 0.05, 0.16, 0.27 and 0.38 s and lead into the chord at 0.5 s.
  for (int i = 0; i < 4; ++i) track.Note(0.05 + i * 0.11, key + arpeggio[i], 0.5, 0.32f);
  track.Chord(0.5, {key + 12, key + 16, key + 19, key + 24}, 1.6, 0.18f);
  // Semitones above the octave over the key. The eight notes start between 2.2 and 4.09 s and
  // alternate between left and right.
  const double tune[] = {7, 9, 7, 4, 7, 12, 11, 12};
  for (int i = 0; i < 8; ++i) {
    track.Note(2.2 + i * 0.27, key + 12 + tune[i], 0.35, 0.12f, i % 2 ? 0.5f : -0.5f);
  }
  // Ends at exactly 5.0 s, the length of the track, so nothing of it is cut off. Changing
  // REWARD_SECONDS means moving these times too.
  track.Chord(4.4, {key, key + 7, key + 12, key + 16}, 0.6, 0.12f);
  track.Shaker(0.5, 3.8, 0.05f);
  return track;
}

// Adds a pling for each count (rising) and a jingle for each celebration, for the trailer.
struct TrailerSound {
  Track track{TRAILER_SECONDS};
  // Each count is a whole tone higher: 1 plays 74 and 3 plays 78. From 12 on the pitch stays at 96
  // so that it doesn't turn shrill.
  void Count(double at, int k) { track.Note(at, 72 + std::min(k, 12) * 2, 0.35, 0.3f); }
  void Celebrate(double at) {
    // The formula gives 60, 64, 67 and 72, a rising major chord: the (i > 1) term takes one off
    // the 8 of the third note.
    for (int i = 0; i < 4; ++i)
      track.Note(at + i * 0.1, 60.0 + (i == 3 ? 12 : i * 4 - (i > 1)), 0.4, 0.28f);
    track.Chord(at + 0.45, {72, 76, 79, 84}, 1.4, 0.16f);
    track.Shaker(at + 0.45, 2.0, 0.04f);
  }
  // A light marching bass under everything.
  void Bass(double from, double to) {
    // One note every half second, so the pattern repeats every two seconds.
    const double line[] = {48, 55, 52, 55};
    int i = 0;
    for (double t = from; t < to; t += 0.5, ++i) track.Note(t, line[i % 4], 0.45, 0.16f);
  }
};

// ---- pictures ---------------------------------------------------------------------------

float EaseOutBack(float t, float overshoot = 1.9f) {
  // Clamping first lets callers pass times before the start (result 0) or after the end (result
  // 1). In between, the curve passes 1 and comes back: with the default overshoot it peaks at
  // about 1.12 when t is near 0.56.
  t = std::clamp(t, 0.0f, 1.0f) - 1.0f;
  return 1.0f + t * t * ((overshoot + 1.0f) * t + overshoot);
}

// All Tallos come from the same prefab; only the overridden talloNum tells them apart, and
// MakeTrailer sorts them by it after loading.
nlohmann::json TalloObject(int number, glm::vec3 position) {
  return {{"prefab", TALLO_PREFAB},
          {"name", "Tallo " + std::to_string(number)},
          {"position", {position.x, position.y, position.z}},
          {"overrides", {{"", {{"Tallo", {{"talloNum", number}}}}}}}};
}

// A confetti cannon: flat coloured squares (or sparkles) shot up and falling back.
nlohmann::json Confetti(const std::string& name, glm::vec3 at, glm::vec3 direction,
                        const char* color1, const char* color2, float burstTime, bool sparkles,
                        float scale) {
  // Speed, size and gravity all grow with scale, so a bigger Tallo gets the same arc enlarged in
  // the same time. The system doesn't loop, so its 30 seconds must outlast the last burst; in the
  // trailer that comes at about 15.6 s.
  nlohmann::json ps = {{"type", "ParticleSystem"},
                       {"duration", 30.0},
                       {"looping", false},
                       {"playOnAwake", true},
                       {"startLifetime", {2.6, 3.4}},
                       {"startSpeed", {5.0 * scale, 8.5 * scale}},
                       {"startSize", sparkles ? nlohmann::json{0.25 * scale, 0.45 * scale}
                                              : nlohmann::json{0.1 * scale, 0.2 * scale}},
                       {"startColor", color1},
                       {"startColor2", color2},
                       {"randomColor", true},
                       {"gravity", {0.0, -5.5 * scale, 0.0}},
                       {"rateOverTime", 0},
                       {"bursts",
                        {{{"time", burstTime}, {"count", sparkles ? 14 : 50}},
                         {{"time", burstTime + 1.6}, {"count", sparkles ? 8 : 35}}}},
                       {"direction", {direction.x, direction.y, direction.z}},
                       {"spreadAngle", 38},
                       {"flat", true},
                       {"maxParticles", 400},
                       {"fadeOut", false},
                       {"sortingOrder", 5}};
  // Without a sprite the particles stay plain coloured squares.
  if (sparkles) ps["sprite"] = SPARKLE;
  return {{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", {ps}}};
}

// centre is the foot of the Tallo, not its middle. The two cannons on each side lean inwards, and
// their bursts are staggered by 0.05 s so that they don't all go off in one frame. tag keeps the
// object names apart when several sets share a world.
void AddConfetti(nlohmann::json& objects, glm::vec3 centre, float width, float burstTime,
                 float scale, const std::string& tag) {
  const glm::vec3 left = centre + glm::vec3(-width, -0.2f, -1.0f);
  const glm::vec3 right = centre + glm::vec3(width, -0.2f, -1.0f);
  objects.push_back(Confetti(tag + "Confetti L1", left, {0.35f, 1, 0}, "#FF3B6B", "#FFD23B",
                             burstTime, false, scale));
  objects.push_back(Confetti(tag + "Confetti L2", left, {0.3f, 1, 0}, "#3BC8FF", "#7CFF3B",
                             burstTime + 0.1f, false, scale));
  objects.push_back(Confetti(tag + "Confetti R1", right, {-0.35f, 1, 0}, "#B45CFF", "#FF8C3B",
                             burstTime + 0.05f, false, scale));
  objects.push_back(Confetti(tag + "Confetti R2", right, {-0.3f, 1, 0}, "#FF5CD6", "#3BFFD2",
                             burstTime + 0.15f, false, scale));
  objects.push_back(Confetti(tag + "Sparkles", centre + glm::vec3(0, -0.2f, -1.2f), {0, 1, 0},
                             "#FFFFFF", "#FFF3A6", burstTime + 0.2f, true, scale));
}

// Draws a numeral with a white rim and a soft shadow, centred on `centre`.
void AddNumeral(engine::RenderFrame& frame, const std::string& text, glm::vec2 centre, float size,
                engine::Color color) {
  if (size < 1.0f) return;
  const engine::Rect box{centre.x - size * 2, centre.y - size, size * 4, size * 2};
  auto put = [&](glm::vec2 offset, engine::Color c) {
    engine::OverlayText& t = frame.AddText({});
    t.text = text;
    t.size = size;
    t.color = c;
    t.rect = {box.x + offset.x, box.y + offset.y, box.width, box.height};
    t.align = engine::TextAlign::Center;
    t.verticalAlign = engine::TextVerticalAlign::Middle;
    t.wrap = false;
  };
  const float rim = std::max(3.0f, static_cast<float>(size) * 0.045f);
  put({rim * 0.8f, -rim * 1.6f}, engine::Color(0.1f, 0.1f, 0.25f, 0.35f));
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * PI / 6.0f;
    put({std::cos(a) * rim, std::sin(a) * rim}, engine::Color::White());
  }
  put({0, 0}, color);
}

// A halo and sparkles turning around a point of the overlay.
void AddHalo(engine::RenderFrame& frame, glm::vec2 centre, float radius, float time, float alpha) {
  engine::OverlayQuad& halo = frame.AddQuad({});
  halo.rect = {centre.x - radius, centre.y - radius, radius * 2, radius * 2};
  halo.texture = engine::TextureRef::Asset(HALO);
  halo.color = engine::Color(1, 1, 1, alpha);
  for (int i = 0; i < 6; ++i) {
    const float step = static_cast<float>(i);
    const float a = time * 1.3f + step * PI / 3.0f;
    const float r = radius * (0.78f + 0.1f * std::sin(time * 3.0f + step));
    const float s = radius * (0.18f + 0.05f * std::sin(time * 5.0f + step * 2.0f));
    engine::OverlayQuad& q = frame.AddQuad({});
    q.rect = {centre.x + std::cos(a) * r - s / 2, centre.y + std::sin(a) * r - s / 2, s, s};
    q.texture = engine::TextureRef::Asset(SPARKLE);
    q.rotation = time * 90.0f + step * 30.0f;
    q.color = engine::Color(1, 1, 1, alpha);
  }
}

// The numeral takes the colour of the Tallo's own cubes: Ten's red edges for Ten, the
// colour of the ones on top of the ten for Eleven to Nineteen.
engine::Color NumeralColor(int number) {
  // Examples: 15 takes the colour of 5 and 10 that of 1, while 20 is in neither case and keeps its
  // own.
  int key = number;
  if (number == 10) key = 1;
  if (number > 10 && number < 20) key = number - 10;
  // Nine's colour goes by the row of its 3x3 square; the middle row stands for it.
  engine::Color c = Quillon::Tallo::TalloGlobals::GetColor(key, key == 9 ? 2 : 0);
  // Deepen pale colours a little so the numeral stands out against the sky.
  const float light = (c.r + c.g + c.b) / 3.0f;
  // Scaling all three channels alike keeps the hue: (1.0, 0.9, 0.5) averages 0.8 and becomes (0.8,
  // 0.72, 0.4).
  if (light > 0.7f) c = engine::Color(c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1.0f);
  c.a = 1.0f;
  return c;
}

// Places the camera so that `bounds` fills the screen's height (times `margin`), with its
// centre at screen fraction `screenX` across.
void FrameBounds(engine::Camera& camera, const engine::Bounds& bounds, float margin,
                 float screenX) {
  // Only the position changes. The camera's present rotation decides Right() and Forward(), so it
  // must already face the right way.
  engine::Transform& t = camera.GetGameObject().GetTransform();
  const float tanHalf = std::tan(glm::radians(camera.FieldOfView) * 0.5f);
  const float aspect = static_cast<float>(WIDTH) / HEIGHT;
  const glm::vec3 e = bounds.Extents();
  // Takes the larger of two distances: one fits the height, the other fits the width into 55 % of
  // the screen, leaving room for the numeral. At 854x480 the width decides once the bounds are
  // about as wide as they are high. Adding e.z measures from the front of the bounds, which is
  // nearer than the centre.
  const float distance = std::max(e.y / tanHalf, e.x / (tanHalf * aspect * 0.55f)) * margin + e.z;
  const float halfWidth = distance * tanHalf * aspect;
  // Aims beside the centre to push it off the middle. With screenX 0.33 the aim moves right by
  // 0.34 of the half width, so the Tallo appears left of the middle.
  const glm::vec3 at = bounds.center - t.Right() * ((screenX - 0.5f) * 2.0f * halfWidth);
  t.SetPosition(at - t.Forward() * distance);
}

// Where `bounds` falls on the picture, in overlay pixels (origin bottom-left).
engine::Rect ScreenBox(const engine::Camera& camera, const engine::Bounds& bounds) {
  glm::vec2 low(1e9f), high(-1e9f);
  const glm::vec3 e = bounds.Extents();
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
    const glm::vec3 v = camera.WorldToViewportPoint(bounds.center + sign * e);
    const glm::vec2 p(v.x * WIDTH, v.y * HEIGHT);
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// The place for the count beside a Tallo standing in the row: the middle of the gap
// between its box and its right-hand neighbour's (or the picture's edge), at the height
// of its middle, and how wide that gap is.
struct CountSpot {
  glm::vec2 centre;
  float gap;
};
CountSpot BesideInRow(const engine::Rect& tallo, const engine::Rect* neighbour) {
  const float left = tallo.x + tallo.width;
  const float right =
      neighbour ? std::min(neighbour->x, static_cast<float>(WIDTH)) : static_cast<float>(WIDTH);
  return {{(left + right) * 0.5f, tallo.y + tallo.height * 0.5f}, std::max(right - left, 0.0f)};
}

// VP9 settings for this kind of picture: flat colours, sharp edges and many small, fast
// confetti pieces. Two passes spend the bits where the confetti flies; the alt-ref
// frames are kept but not noise-filtered, since that filter smears the small pieces;
// one key frame a clip (the clips are short and only ever rewound to the start).
std::string Vp9Settings(int kbps, const std::string& passLog) {
  const std::string rate = std::to_string(kbps);
  return "-c:v libvpx-vp9 -pix_fmt yuv420p -b:v " + rate + "k -maxrate " +
         std::to_string(kbps * 2) + "k -bufsize " + std::to_string(kbps * 2) +
         "k -deadline good -cpu-used 1 -row-mt 1 -threads 4 -tile-columns 1 -auto-alt-ref 1 "
         "-lag-in-frames 25 -arnr-strength 0 -g 300 -passlogfile '" +
         passLog + "'";
}

// Pipes frames to ffmpeg, which keeps them losslessly with the mixed sound in a scratch
// file; Finish() then encodes that in two passes into the WebM clip.
class Encoder {
 public:
  Encoder(const std::string& wav, const std::string& voice, const std::string& clip, double seconds,
          int kbps, const std::filesystem::path& tmpDir)
      : out(clip), videoKbps(kbps) {
    const std::string name = std::filesystem::path(clip).stem().string();
    master = (tmpDir / (name + ".mkv")).string();
    passLog = (tmpDir / name).string();
    std::string audio = "-i '" + wav + "'";
    // The synthesised music is quiet on its own; a limiter keeps the sum from clipping.
    std::string mix =
        "-filter_complex \"[1:a]volume=" + std::string(MUSIC_GAIN) + "," + LIMITER + "[a]\"";
    if (!voice.empty()) {
      const int ms = static_cast<int>(PRAISE_DELAY * 1000);
      audio += " -i '" + voice + "'";
      mix = "-filter_complex \"[2:a]aresample=48000,aformat=channel_layouts=stereo,adelay=" +
            std::to_string(ms) + "|" + std::to_string(ms) +
            ",volume=1.4[v];[1:a]volume=" + MUSIC_GAIN +
            "[j];[j][v]amix=inputs=2:duration=first:normalize=0," + LIMITER + "[a]\"";
    }
    mix += " -map 0:v -map [a]";
    const std::string command =
        "ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(WIDTH) + "x" +
        std::to_string(HEIGHT) + " -r " + std::to_string(FPS) + " -i - " + audio + " " + mix +
        " -vf vflip -t " + std::to_string(seconds) +
        " -c:v ffv1 -pix_fmt bgr0 -c:a pcm_s16le -ar 48000 -ac 2 '" + master + "'";
    pipe = popen(command.c_str(), "w");
  }
  ~Encoder() {
    if (pipe) pclose(pipe);
  }
  bool Write(const std::vector<uint8_t>& rgba) {
    return pipe && rgba.size() == static_cast<size_t>(WIDTH) * HEIGHT * 4 &&
           std::fwrite(rgba.data(), 1, rgba.size(), pipe) == rgba.size();
  }
  bool Finish() {
    if (!pipe) return false;
    const int status = pclose(pipe);
    pipe = nullptr;
    if (status != 0) return false;
    const std::string in = "ffmpeg -loglevel error -y -i '" + master + "' ";
    const std::string vp9 = Vp9Settings(videoKbps, passLog);
    const bool ok =
        std::system((in + vp9 + " -pass 1 -an -f null /dev/null").c_str()) == 0 &&
        std::system((in + vp9 + " -pass 2 -c:a libvorbis -q:a 2 '" + out + "'").c_str()) == 0;
    std::filesystem::remove(master);
    return ok;
  }

 private:
  std::string out;
  std::string master;
  std::string passLog;
  int videoKbps;
  std::FILE* pipe = nullptr;
};

// What the clips share. The renderer is only referenced and must outlive the context; each clip
// copies stage before adding its own objects.
struct Context {
  platform::GlRenderer& renderer;
  nlohmann::json stage;
  std::string outDir;
  std::filesystem::path tmpDir;
};

// Steps the world frame by frame for `seconds`, letting `decorate` act before each step
// and draw the overlay, and encodes every frame.
bool Film(Context& ctx, engine::World& world, double seconds, Encoder& encoder,
          const std::function<void(double, engine::RenderFrame&)>& decorate) {
  const int frames = static_cast<int>(std::lround(seconds * FPS));
  for (int f = 0; f < frames; ++f) {
    // Computed from the frame number instead of summed up, so that picture and sound don't drift
    // apart.
    const double time = static_cast<double>(f) / FPS;
    // decorate draws into a frame of its own, because the scene's frame is built only after the
    // steps. Running it before them lets its animation triggers and camera moves show in this same
    // frame.
    engine::RenderFrame frame;
    decorate(time, frame);
    for (int s = 0; s < STEPS_PER_FRAME; ++s) world.Step(1.0f / (FPS * STEPS_PER_FRAME));
    engine::RenderFrame scene = engine::BuildRenderFrame(world, {WIDTH, HEIGHT});
    engine::AddParticleDraws(world, scene);
    // Only the overlay is taken over, in place of whatever overlay the scene's frame had.
    scene.overlay = std::move(frame.overlay);
    ctx.renderer.Render(scene);
    if (!encoder.Write(ctx.renderer.ReadPixels())) return false;
  }
  return encoder.Finish();
}

// Lights the first upTo cubes, each with its place in the count, and puts out the rest. 0 puts out
// all, and the list's size lights all. Entries whose cube is gone are skipped.
void GlowAll(Tallo& tallo, size_t upTo) {
  for (size_t i = 0; i < tallo.CubesList.size(); ++i) {
    if (auto* cube = tallo.CubesList[i].Get()) {
      if (i < upTo) {
        cube->Glow(static_cast<int32_t>(i + 1), tallo.TalloNum(), false);
      } else {
        cube->ResetGlow();
      }
    }
  }
}

// Gives 7 as "07" and 20 as "20", the form used in the clip and voice file names.
std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

bool MakeReward(Context& ctx, int number) {
  engine::Random::Seed(SEED + number);
  tools::StageServices services;
  engine::World world;
  services.Serve(world);
  nlohmann::json objects = ctx.stage;
  objects.push_back(TalloObject(number, {0, 0, 0}));
  engine::SceneIO::LoadSceneJson(world, nlohmann::json{{"objects", objects}}, "reward video");
  Tallo* tallo = world.FindObjectOfType<Tallo>();
  engine::Camera* camera = engine::Camera::Main(world);
  if (!tallo || !camera) return false;
  tallo->Init(1.0f);
  if (!tallo->IsCreated()) return false;
  for (int i = 0; i < 20; ++i) world.Step(1.0f / 60);
  const engine::Bounds bounds = Tallo::GetBounds(tallo->GetGameObject());
  FrameBounds(*camera, bounds, 1.28f, 0.33f);
  const glm::vec3 e = bounds.Extents();
  const float scale = std::max(0.6f, e.y / 1.2f);

  // Confetti cannons either side of the Tallo, loaded into the same world.
  nlohmann::json confetti = nlohmann::json::array();
  AddConfetti(confetti, bounds.center - glm::vec3(0, e.y, 0), e.x + 0.8f * scale, 0.35f, scale, "");
  engine::SceneIO::LoadSceneJson(world, nlohmann::json{{"objects", confetti}}, "confetti");
  GlowAll(*tallo, tallo->CubesList.size());

  const std::string wav = (ctx.tmpDir / ("tallo_" + TwoDigits(number) + ".wav")).string();
  if (!RewardJingle(number).WriteWav(wav)) return false;
  const std::string voicePath = "audio/voice/en/tallo_" + TwoDigits(number) + "_praise.ogg";
  const std::string voice =
      engine::Resources::Exists(voicePath) ? engine::Resources::FullPath(voicePath).string() : "";
  const std::string out = ctx.outDir + "/tallo_" + TwoDigits(number) + ".webm";
  Encoder encoder(wav, voice, out, REWARD_SECONDS, REWARD_KBPS, ctx.tmpDir);
  const engine::Color color = NumeralColor(number);
  const glm::vec2 spot{WIDTH * 0.74f, HEIGHT * 0.54f};
  bool secondCheer = false;
  tallo->PlayAnimationTrigger(TRIGGER_CELEBRATION);
  const bool ok = Film(ctx, world, REWARD_SECONDS, encoder, [&](double t, engine::RenderFrame& f) {
    if (!secondCheer && t >= 2.6) {
      tallo->PlayAnimationTrigger(TRIGGER_CELEBRATION);
      secondCheer = true;
    }
    const float pop = EaseOutBack(static_cast<float>((t - 0.35) / 0.5));
    const float bounce = 1.0f + 0.07f * std::sin(static_cast<float>(t) * 7.0f);
    const float hop = std::abs(std::sin(static_cast<float>(t) * 3.5f)) * 14.0f * pop;
    AddHalo(f, spot + glm::vec2(0, hop), 175.0f * pop, static_cast<float>(t), 0.9f);
    AddNumeral(f, std::to_string(number), spot + glm::vec2(0, hop), 230.0f * pop * bounce, color);
  });
  std::printf("%s%s\n", out.c_str(), voice.empty() ? " (jingle only)" : " (with praise)");
  return ok;
}

// The row of every Tallo; the camera visits the first Tallos, one of them counts its
// cubes and celebrates, then another, then the row waves.
bool MakeTrailer(Context& ctx, const nlohmann::json& rowScene) {
  engine::Random::Seed(SEED);
  tools::StageServices services;
  engine::World world;
  services.Serve(world);
  nlohmann::json objects = ctx.stage;
  std::vector<float> scales;
  for (const auto& o : rowScene["objects"]) {
    if (o.value("name", "") == "Tallo Row") {
      scales = o["components"][0].value("scales", std::vector<float>{});
    }
  }
  constexpr int COUNT = 8;
  constexpr float SPACING = 6.0f;
  for (int n = 1; n <= COUNT; ++n)
    objects.push_back(TalloObject(n, {static_cast<float>(n - 1) * SPACING, 0, 0}));
  engine::SceneIO::LoadSceneJson(world, nlohmann::json{{"objects", objects}}, "trailer");
  std::vector<Tallo*> tallos(COUNT, nullptr);
  for (Tallo* t : world.FindObjectsOfType<Tallo>()) {
    if (t->TalloNum() >= 1 && t->TalloNum() <= COUNT) tallos[t->TalloNum() - 1] = t;
  }
  engine::Camera* camera = engine::Camera::Main(world);
  if (!camera) return false;
  for (int n = 0; n < COUNT; ++n) {
    if (!tallos[n]) return false;
    tallos[n]->Init(n < static_cast<int>(scales.size()) ? scales[n] : 1.0f);
  }
  for (int i = 0; i < 20; ++i) world.Step(1.0f / 60);
  camera->SetAspect(static_cast<float>(WIDTH) / HEIGHT);
  // The Tallos' boxes at rest: the counts are placed by them, not by the waving arms.
  std::vector<engine::Bounds> rest;
  for (Tallo* t : tallos) rest.push_back(Tallo::GetBounds(t->GetGameObject()));

  // Scenes of the trailer: who the camera looks at, and what happens when.
  struct Turn {
    int tallo;      // 1-based
    double start;   // seconds
    double counts;  // seconds between counts
  };
  const Turn turns[] = {{3, 3.2, 0.75}, {5, 9.6, 0.6}};
  nlohmann::json confetti = nlohmann::json::array();
  TrailerSound sound;
  sound.Bass(0.0, TRAILER_SECONDS - 0.5);
  for (const Turn& turn : turns) {
    for (int k = 1; k <= turn.tallo; ++k) sound.Count(turn.start + 0.6 + k * turn.counts, k);
    const double cheer = turn.start + 0.6 + (turn.tallo + 1) * turn.counts;
    sound.Celebrate(cheer);
    const Tallo& t = *tallos[turn.tallo - 1];
    const engine::Bounds b = Tallo::GetBounds(t.GetGameObject());
    AddConfetti(confetti, b.center - glm::vec3(0, b.Extents().y, 0), b.Extents().x + 0.8f,
                static_cast<float>(cheer), std::max(0.7f, b.Extents().y / 1.2f),
                "Tallo " + std::to_string(turn.tallo) + " ");
  }
  sound.Celebrate(16.0);
  engine::SceneIO::LoadSceneJson(world, nlohmann::json{{"objects", confetti}}, "confetti");
  const std::string wav = (ctx.tmpDir / "trailer.wav").string();
  if (!sound.track.WriteWav(wav)) return false;

  // Camera positions: a wide view of the row, each counting Tallo close up, the row again.
  engine::Transform& cam = camera->GetGameObject().GetTransform();
  const glm::vec3 start = cam.Position();
  auto closeUp = [&](int n) {
    FrameBounds(*camera, Tallo::GetBounds(tallos[n - 1]->GetGameObject()), 1.5f, 0.4f);
    const glm::vec3 p = cam.Position();
    cam.SetPosition(start);
    return p;
  };
  const glm::vec3 wideA = start + glm::vec3(4, 1.5f, -6);
  const glm::vec3 wideB = start + glm::vec3(24, 2.5f, -9);
  const glm::vec3 at3 = closeUp(3);
  const glm::vec3 at5 = closeUp(5);
  struct Key {
    double t;
    glm::vec3 p;
  };
  const std::vector<Key> keys = {{0, wideA},    {2.4, wideA + glm::vec3(6, 0, 0)},
                                 {3.4, at3},    {8.8, at3},
                                 {9.8, at5},    {15.2, at5},
                                 {16.6, wideB}, {TRAILER_SECONDS, wideB + glm::vec3(3, 0, 0)}};
  auto cameraAt = [&](double t) {
    for (size_t i = 1; i < keys.size(); ++i) {
      if (t <= keys[i].t) {
        float u = static_cast<float>((t - keys[i - 1].t) / (keys[i].t - keys[i - 1].t));
        u = u * u * (3 - 2 * u);
        return glm::mix(keys[i - 1].p, keys[i].p, u);
      }
    }
    return keys.back().p;
  };

  const std::string out = ctx.outDir + "/trailer.webm";
  Encoder encoder(wav, "", out, TRAILER_SECONDS, TRAILER_KBPS, ctx.tmpDir);
  std::vector<bool> fired(64, false);
  auto once = [&](size_t id, bool when) {
    if (!when || fired[id]) return false;
    fired[id] = true;
    return true;
  };
  const bool ok = Film(ctx, world, TRAILER_SECONDS, encoder, [&](double t, engine::RenderFrame& f) {
    cam.SetPosition(cameraAt(t));
    if (once(0, t >= 0.3)) {
      for (Tallo* tallo : tallos) tallo->PlayAnimationTrigger(TRIGGER_WAVE);
    }
    size_t id = 1;
    for (const Turn& turn : turns) {
      Tallo& tallo = *tallos[turn.tallo - 1];
      if (once(id++, t >= turn.start)) tallo.PlayAnimationTrigger(TRIGGER_WAVE);
      int counted = 0;
      for (int k = 1; k <= turn.tallo; ++k) {
        if (t >= turn.start + 0.6 + k * turn.counts) counted = k;
      }
      const double cheer = turn.start + 0.6 + (turn.tallo + 1) * turn.counts;
      const double leave = cheer + 2.4;
      if (t >= turn.start && t < leave + 0.8) {
        GlowAll(tallo, static_cast<size_t>(t >= cheer ? tallo.CubesList.size() : counted));
      } else if (t >= leave + 0.8) {
        GlowAll(tallo, 0);
      }
      if (once(id++, t >= cheer)) tallo.PlayAnimationTrigger(TRIGGER_CELEBRATION);
      // The count stands beside the Tallo being counted, in the gap before its neighbour,
      // as large as the gap allows.
      const engine::Rect box = ScreenBox(*camera, rest[turn.tallo - 1]);
      const bool hasNeighbour = turn.tallo < COUNT;
      const engine::Rect next = hasNeighbour ? ScreenBox(*camera, rest[turn.tallo]) : box;
      const CountSpot spot = BesideInRow(box, hasNeighbour ? &next : nullptr);
      if (counted > 0 && t < cheer) {
        const double since = t - (turn.start + 0.6 + counted * turn.counts);
        const float pop = EaseOutBack(static_cast<float>(since / 0.35));
        AddNumeral(f, std::to_string(counted), spot.centre, std::min(150.0f, spot.gap * 0.8f) * pop,
                   NumeralColor(turn.tallo));
      } else if (t >= cheer && t < leave) {
        const float pop = EaseOutBack(static_cast<float>((t - cheer) / 0.5));
        const float hop = std::abs(std::sin(static_cast<float>(t - cheer) * 3.5f)) * 14.0f;
        const glm::vec2 at = spot.centre + glm::vec2(0, hop);
        AddHalo(f, at, std::min(160.0f, spot.gap * 0.42f) * pop, static_cast<float>(t), 0.9f);
        AddNumeral(f, std::to_string(turn.tallo), at, std::min(210.0f, spot.gap * 0.9f) * pop,
                   NumeralColor(turn.tallo));
      }
    }
    if (once(id++, t >= 16.0)) {
      for (Tallo* tallo : tallos) tallo->PlayAnimationTrigger(TRIGGER_CELEBRATION);
    }
    if (t >= 16.4) {
      const float pop = EaseOutBack(static_cast<float>((t - 16.4) / 0.6));
      const float bounce = 1.0f + 0.05f * std::sin(static_cast<float>(t) * 6.0f);
      AddNumeral(f, "1 2 3 ... 20", {WIDTH * 0.5f, HEIGHT * 0.8f}, 90.0f * pop * bounce,
                 engine::Color(1.0f, 0.45f, 0.2f));
    }
  });
  std::printf("%s\n", out.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: tallo_video [out-dir]\n");
    return 2;
  }
  const std::string outDir = argc == 2 ? argv[1] : std::string(TALLOS_SOURCE_DIR) + "/assets/video";
  engine::Log::AddSink(std::make_shared<engine::TerminalLogSink>());
  std::filesystem::create_directories(outDir);

  const std::optional<nlohmann::json> scene = tools::LoadRowScene("tallo_video");
  if (!scene) return 2;
  const nlohmann::json& rowScene = *scene;

  // Declared before the renderer so that it is destroyed after it: the renderer draws into this
  // window.
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> drawing;
  if (!tools::OpenDrawingWindow("tallo_video", {WIDTH, HEIGHT}, window, drawing)) return 2;
  platform::GlRenderer& renderer = *drawing;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path() / "tallo_video";
  std::filesystem::create_directories(tmp);
  Context ctx{renderer, tools::StageObjects(rowScene), outDir, tmp};

  // "tallo_video DIR" makes everything; TALLO_VIDEO_ONLY=7 (or "trailer") makes one clip.
  const char* only = std::getenv("TALLO_VIDEO_ONLY");
  int failed = 0;
  for (int n = 1; n <= 20; ++n) {
    // Compared as text, so Tallo 7 is asked for as "7", not "07".
    if (only && std::string(only) != std::to_string(n)) continue;
    // A failed clip is counted and reported, and the others are still made.
    if (!MakeReward(ctx, n)) {
      std::fprintf(stderr, "tallo_video: the video of Tallo %d failed\n", n);
      ++failed;
    }
  }
  if (!only || std::string(only) == "trailer") {
    if (!MakeTrailer(ctx, rowScene)) {
      std::fprintf(stderr, "tallo_video: the trailer failed\n");
      ++failed;
    }
  }
  // Each Encoder lives only inside its clip's function, so by now ffmpeg has finished with the WAV
  // files kept here.
  std::filesystem::remove_all(tmp);
  return failed > 0 ? 1 : 0;
}
