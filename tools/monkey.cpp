// The monkey: plays the game headless with the input of a child who taps, swipes and
// presses at random, and checks the game's rules after every frame.
//
//   monkey --scene NAME --seed N --events N [--data-dir DIR] [--locale CODE]
//
// It is a host of its own: the game runs exactly as under `tallos --headless`, but the
// host's event queue is filled by a seeded generator (taps on the tappable targets most
// of the time, taps anywhere, several fingers at once, swipes, every key name the
// scripts accept, window resizes and long waits). Every frame it checks that
//   - at most one Tallo is interactive,
//   - no Tallo's count or lit cubes go above its number,
//   - the grown-ups area only opens after its gate's code was typed (the monkey does not
//     know the code: it types random digits),
//   - no error line is logged.
// A break is printed as "[Monkey] Invariant: ..." with the event number and the last
// events; the exit code is 1 when any rule broke, 0 otherwise. A crash ends the process
// (tools/monkey, the driver, counts those).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/host.h"
#include "engine/app/tap_targets.h"
#include "engine/event_recorder.h"
#include "engine/input/key_names.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/text/parse_number.h"
#include "engine/video/audio_manager_video_sink.h"
#include "engine/video/video_backend.h"
#include "engine/world.h"
#include "frontend/parent_gate.h"
#include "frontend/parent_section.h"
#include "gameplay/tallo_controller.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_renderer.h"
#include "shell/boot.h"

namespace {

struct MonkeyOptions {
  std::string scene = "Boot";
  uint64_t seed = 1;
  long events = 1000;
  std::string dataDir;
  std::string locale;
};

// Counts error lines: the game logs none while a child plays.
class ErrorWatch : public engine::LogSink {
 public:
  void Write(const engine::LogLine& line) override {
    if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
  }
  std::vector<std::string> errors;
};

class MonkeyHost : public engine::Host {
 public:
  MonkeyHost(const MonkeyOptions& monkeyOptions, std::shared_ptr<ErrorWatch> errorWatch)
      : options(monkeyOptions), watch(std::move(errorWatch)), random(monkeyOptions.seed) {}

  engine::RenderBackend& Renderer() override { return renderer; }
  bool IsHeadless() const override { return true; }
  std::unique_ptr<engine::AudioBackend> OpenAudio() override {
    return std::make_unique<platform::HeadlessAudio>();
  }
  double Now() const override { return static_cast<double>(frame) / 60.0; }

  void Attach(engine::World& w) { world = &w; }
  long Breaks() const { return breaks; }
  long Played() const { return played; }

  // Called once per frame, before the world steps: checks the last frame's state, then
  // hands over the child's next events.
  void PollEvents(std::vector<engine::InputEvent>& out) override {
    ++frame;
    Check();
    while (!queued.empty() && queued.front().frame <= frame) {
      out.push_back(queued.front().event);
      queued.pop_front();
    }
    if (!queued.empty() || frame < resumeAt) return;
    if (played >= options.events) {
      engine::InputEvent quit;
      quit.type = engine::InputEventType::Quit;
      out.push_back(quit);
      return;
    }
    ++played;
    Play();
  }

 private:
  struct Timed {
    long frame;
    engine::InputEvent event;
  };

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  float UniformF(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  }

  void Push(long atFrame, engine::InputEvent event) {
    event.time = static_cast<double>(atFrame) / 60.0;
    queued.push_back({atFrame, std::move(event)});
  }

  void Pointer(long atFrame, engine::InputEventType type, int id, glm::vec2 position) {
    engine::InputEvent e;
    e.type = type;
    e.pointerId = id;
    e.button = id == 0 ? 1 : 0;
    e.position = position;
    Push(atFrame, e);
  }

  void Tap(glm::vec2 point, int id = 0) {
    Pointer(frame, engine::InputEventType::PointerDown, id, point);
    Pointer(frame + Uniform(1, 6), engine::InputEventType::PointerUp, id, point);
  }

  glm::vec2 Size() const { return glm::vec2(renderer.DrawableSize()); }
  glm::vec2 Anywhere() { return {UniformF(0, Size().x), UniformF(0, Size().y)}; }

  // A tappable target's centre (reachable ones mostly), else anywhere.
  glm::vec2 OnTarget(std::string& name) {
    nlohmann::json targets = engine::TapTargets(*world);
    std::vector<const nlohmann::json*> reachable;
    for (const auto& t : targets) {
      if (t.value("reachable", false)) reachable.push_back(&t);
    }
    if (reachable.empty()) return Anywhere();
    const nlohmann::json& t =
        *reachable[static_cast<size_t>(Uniform(0, int(reachable.size()) - 1))];
    name = t.value("path", std::string());
    const auto& r = t["rect"];
    return {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
  }

  void Play() {
    const int roll = Uniform(0, 99);
    std::string what;
    if (roll < 50) {
      std::string name;
      glm::vec2 p = OnTarget(name);
      Tap(p);
      what = "tap " + name;
    } else if (roll < 62) {
      glm::vec2 p = Anywhere();
      Tap(p);
      what = "tap-screen " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
    } else if (roll < 67) {
      const int fingers = Uniform(2, 4);
      for (int id = 1; id <= fingers; ++id) {
        glm::vec2 p = Anywhere();
        Pointer(frame + Uniform(0, 2), engine::InputEventType::PointerDown, id, p);
        Pointer(frame + Uniform(3, 20), engine::InputEventType::PointerUp, id, p);
      }
      what = "fingers " + std::to_string(fingers);
    } else if (roll < 76) {
      glm::vec2 from = Anywhere();
      glm::vec2 to = Anywhere();
      const int steps = Uniform(1, 8);
      Pointer(frame, engine::InputEventType::PointerDown, 0, from);
      for (int s = 1; s <= steps; ++s) {
        Pointer(frame + s, engine::InputEventType::PointerMove, 0,
                from + (to - from) * (float(s) / float(steps)));
      }
      Pointer(frame + steps + 1, engine::InputEventType::PointerUp, 0, to);
      what = "swipe";
    } else if (roll < 94) {
      // Digits come up more often, as a child at the gate's keypad would press them.
      const auto& names = engine::KeyNames();
      std::string key = Uniform(0, 2) == 0 ? std::to_string(Uniform(0, 9))
                                           : names[size_t(Uniform(0, int(names.size()) - 1))];
      engine::InputEvent down;
      down.type = engine::InputEventType::KeyDown;
      down.key = key;
      Push(frame, down);
      engine::InputEvent up = down;
      up.type = engine::InputEventType::KeyUp;
      Push(frame + Uniform(1, 4), up);
      what = "key " + key;
    } else if (roll < 97) {
      static const glm::ivec2 SIZES[] = {{1280, 720},  {1024, 768}, {2400, 1080}, {720, 1280},
                                         {1080, 2400}, {1, 1},      {3, 977},     {1999, 2}};
      glm::ivec2 size = SIZES[Uniform(0, 7)];
      if (Uniform(0, 3) == 0) size = {Uniform(1, 4000), Uniform(1, 4000)};
      renderer.SetDrawableSize(size);
      engine::InputEvent e;
      e.type = engine::InputEventType::WindowResized;
      e.size = size;
      Push(frame, e);
      what = "resize " + std::to_string(size.x) + "x" + std::to_string(size.y);
    } else if (roll < 99) {
      resumeAt = frame + Uniform(30, 120);
      what = "pause";
    } else {
      // Long enough for the game's own timers: the tutorial, the gate's rest, idle hints.
      resumeAt = frame + Uniform(300, 1200);
      what = "wait";
    }
    if (resumeAt <= frame) resumeAt = frame + Uniform(1, 12);
    history.push_back(what);
    if (history.size() > 16) history.pop_front();
    // The recorder keeps everything a run did for its dump; the monkey has no dump.
    if (played % 1000 == 0) engine::EventRecorder::Clear();
  }

  void Break(const std::string& what) {
    ++breaks;
    if (breaks > 20) return;
    std::string recent;
    for (const auto& h : history) recent += "\n    " + h;
    std::fprintf(stderr, "[Monkey] Invariant: %s. Event=%ld Scene=%s Seed=%llu Last events:%s\n",
                 what.c_str(), played, options.scene.c_str(),
                 static_cast<unsigned long long>(options.seed), recent.c_str());
  }

  void Check() {
    if (!world) return;
    int interactive = 0;
    world->ForEachOfType<Fennick::TalloController>([&](Fennick::TalloController* t) {
      if (t->IsInteractive()) ++interactive;
      if (t->GlowCount() > t->TalloNum() || t->LitCubes() > t->TalloNum()) {
        Break("Tallo " + std::to_string(t->TalloNum()) + " counts " +
              std::to_string(t->GlowCount()) + " with " + std::to_string(t->LitCubes()) +
              " cubes lit");
      }
    });
    if (interactive > 1) Break(std::to_string(interactive) + " Tallos are interactive");

    world->ForEachOfType<ParentGate>([&](ParentGate* gate) {
      const auto& typed = gate->UserCode();
      if (!typed.empty() && typed == gate->CodeValues()) codeTyped = true;
    });
    bool areaOpen = false;
    world->ForEachOfType<ParentSection>([&](ParentSection*) { areaOpen = true; });
    // Opening the Parents scene directly shows its area without a gate, by design.
    if (areaOpen && !areaWasOpen && !(firstOpening && options.scene == "Parents")) {
      if (!codeTyped) Break("the grown-ups area opened without its code");
      codeTyped = false;
    }
    if (areaOpen) firstOpening = false;
    areaWasOpen = areaOpen;

    for (const auto& e : watch->errors) Break("error line: " + e);
    watch->errors.clear();
  }

  const MonkeyOptions& options;
  std::shared_ptr<ErrorWatch> watch;
  std::mt19937_64 random;
  platform::HeadlessRenderer renderer;
  engine::World* world = nullptr;
  std::deque<Timed> queued;
  std::deque<std::string> history;
  long frame = 0;
  long resumeAt = 0;
  long played = 0;
  long breaks = 0;
  bool codeTyped = false;
  bool areaWasOpen = false;
  bool firstOpening = true;
};

bool ParseArgs(int argc, char** argv, MonkeyOptions& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const std::string v = argv[i + 1];
    if (a == "--scene") {
      o.scene = v;
    } else if (a == "--seed") {
      auto n = engine::ParseWholeNumber<uint64_t>(v, 0, UINT64_MAX);
      if (!n) return false;
      o.seed = *n;
    } else if (a == "--events") {
      auto n = engine::ParseWholeNumber<long>(v, 0, 100000000);
      if (!n) return false;
      o.events = *n;
    } else if (a == "--data-dir") {
      o.dataDir = v;
    } else if (a == "--locale") {
      o.locale = v;
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  MonkeyOptions options;
  if (!ParseArgs(argc, argv, options)) {
    std::fprintf(stderr,
                 "Usage: monkey [--scene NAME] [--seed N] [--events N] [--data-dir DIR] "
                 "[--locale CODE]\n");
    return 2;
  }
  std::filesystem::path data = options.dataDir;
  if (data.empty()) {
    data = std::filesystem::temp_directory_path() / ("tallos-monkey-" + std::to_string(::getpid()));
  }
  auto watch = std::make_shared<ErrorWatch>();
  engine::Log::AddSink(watch);
  MonkeyHost host(options, watch);

  engine::AppOptions app;
  app.headless = true;
  app.scene = options.scene;
  app.seed = options.seed;
  app.dataDir = data.string();
  app.locale = options.locale;
  app.quitAfter = 86400.0;  // the monkey ends the run itself, with a quit event

  platform::FfmpegVideoBackend video;
  engine::AudioManagerVideoSink videoSound;
  const int exitCode = engine::RunApp(app, host, [&](engine::World& world) {
    world.Services().Provide(video);
    world.Services().Provide(videoSound);
    world.Services().Localization().Update();
    SetUpLocalization::ApplyAudioLanguage();
    host.Attach(world);
  });
  engine::Log::RemoveSink(watch);
  if (options.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  std::fprintf(stderr, "[Monkey] Done: %ld events in %s, %ld invariant break(s), exit %d\n",
               host.Played(), options.scene.c_str(), host.Breaks(), exitCode);
  return host.Breaks() > 0 || exitCode != 0 ? 1 : 0;
}
