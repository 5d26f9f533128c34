#include "engine/app/app.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>

#include "engine/app/host.h"
#include "engine/app/scene_manager.h"
#include "engine/app/script.h"
#include "engine/event_recorder.h"
#include "engine/input/input.h"
#include "engine/input/screen_centre.h"
#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/random.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/video/video_player.h"
#include "engine/world.h"

namespace engine {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseSize(const std::string& text, glm::ivec2& out) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(text.substr(0, x), out.x) && ParseNumber(text.substr(x + 1), out.y) &&
         out.x > 0 && out.y > 0;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text;
  return static_cast<bool>(out);
}

// Runs the automation script between frames.
class ScriptRunner {
 public:
  ScriptRunner(World& world, Host& host, InputSystem& input,
               std::shared_ptr<CaptureLogSink> capture)
      : world(world), host(host), input(input), capture(std::move(capture)) {}

  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Fail("[Script] Cannot read the script file " + path);
      return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ParsedScript parsed = ParseScript(text, path);
    for (const auto& e : parsed.errors) Fail(e);
    commands = std::move(parsed.commands);
    label = path;
    loaded = true;
    return true;
  }

  bool Active() const { return loaded; }
  bool Finished() const { return !loaded || next >= commands.size(); }
  bool QuitRequested() const { return quit; }
  int Errors() const { return errors; }

  // Runs commands until one of them waits.
  void Advance() {
    if (!loaded) return;
    if (framesLeft > 0 && --framesLeft > 0) return;
    if (world.GetClock().time + 1e-9 < waitUntil) return;
    while (next < commands.size() && !quit) {
      const ScriptCommand& c = commands[next++];
      if (Execute(c)) return;  // waiting
    }
  }

 private:
  std::string Where(const ScriptCommand& c) const { return label + ":" + std::to_string(c.line); }

  void Fail(const std::string& line) {
    ++errors;
    Log::Error(line);
  }

  // True when the command waits for later frames.
  bool Execute(const ScriptCommand& c) {
    if (c.name == "wait") {
      waitUntil = world.GetClock().time + std::stod(c.args[0]);
      return true;
    }
    if (c.name == "frames") {
      framesLeft = std::max(0, std::stoi(c.args[0]));
      return framesLeft > 0;
    }
    if (c.name == "tap") {
      GameObject* target = world.Find(c.args[0]);
      if (!target) {
        Fail("[Script] " + Where(c) + ": tap: no object at path '" + c.args[0] + "'");
      } else if (auto point = ScreenCentreOf(*target)) {
        input.InjectTap(*point);
      } else {
        Fail("[Script] " + Where(c) + ": tap: '" + c.args[0] +
             "' has no collider or UI rectangle on screen");
      }
      return false;
    }
    if (c.name == "tap-screen") {
      input.InjectTap({std::stof(c.args[0]), std::stof(c.args[1])});
      return false;
    }
    if (c.name == "swipe") {
      input.InjectSwipe({std::stof(c.args[0]), std::stof(c.args[1])});
      return false;
    }
    if (c.name == "key") {
      input.InjectKey(c.args[0]);
      return false;
    }
    if (c.name == "dump") {
      if (!WriteDump(c.args[0])) Fail("[Script] " + Where(c) + ": cannot write dump " + c.args[0]);
      return false;
    }
    if (c.name == "screenshot") {
      if (host.IsHeadless()) {
        Log::Warning("[Script] " + Where(c) + ": screenshot needs a window; skipped in a headless run");
      } else if (!host.Renderer().SaveScreenshot(c.args[0])) {
        Fail("[Script] " + Where(c) + ": screenshot failed: " + c.args[0]);
      }
      return false;
    }
    if (c.name == "log") {
      Log::Info(c.args.empty() ? std::string() : c.args[0]);
      return false;
    }
    if (c.name == "quit") quit = true;
    return false;
  }

 public:
  bool WriteDump(const std::string& path) {
    nlohmann::json dump = SceneIO::DumpWorld(world);
    nlohmann::json recorded = EventRecorder::All();
    dump["sounds"] = recorded.contains("sounds") ? recorded["sounds"] : nlohmann::json::array();
    dump["analytics"] =
        recorded.contains("analytics") ? recorded["analytics"] : nlohmann::json::array();
    dump["recorded"] = recorded;
    nlohmann::json log = nlohmann::json::array();
    for (const auto& line : capture->Lines()) {
      log.push_back({{"level", std::string(LogLevelName(line.level))},
                     {"time", line.time},
                     {"text", line.text}});
    }
    dump["log"] = log;
    return WriteTextFile(path, dump.dump(2) + "\n");
  }

 private:
  World& world;
  Host& host;
  InputSystem& input;
  std::shared_ptr<CaptureLogSink> capture;
  std::vector<ScriptCommand> commands;
  std::string label;
  size_t next = 0;
  int framesLeft = 0;
  double waitUntil = 0.0;
  bool loaded = false;
  bool quit = false;
  int errors = 0;
};

}  // namespace

std::string AppUsage() {
  return "Usage: tallos [options]\n"
         "  --headless           run without a window or audio device (recording backends)\n"
         "  --scene NAME         first scene (default: the first scene of the build list)\n"
         "  --seed N             seed of the random generator (default: system entropy)\n"
         "  --data-dir DIR       folder of the stored settings (default: XDG data home)\n"
         "  --locale CODE        language: en, es, fr, pt, de or ko\n"
         "  --script FILE        automation script, one command per line\n"
         "  --dump FILE          write the inspector dump (JSON) at exit\n"
         "  --log FILE           also write the log to FILE\n"
         "  --quit-after SECONDS quit after that many (simulated when headless) seconds\n"
         "  --fullscreen         start in fullscreen (F11 toggles)\n"
         "  --size WxH           window size (default 1280x720)\n"
         "  --help               this text\n";
}

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--locale") {
      if (!value(o.locale)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--dump") {
      if (!value(o.dump)) return std::nullopt;
    } else if (a == "--log") {
      if (!value(o.logFile)) return std::nullopt;
    } else if (a == "--seed") {
      uint64_t seed = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, seed)) {
        error = "--seed needs a whole number, not '" + v + "'";
        return std::nullopt;
      }
      o.seed = seed;
    } else if (a == "--quit-after") {
      double seconds = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, seconds) || seconds < 0) {
        error = "--quit-after needs a number of seconds, not '" + v + "'";
        return std::nullopt;
      }
      o.quitAfter = seconds;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      if (!ParseSize(v, o.windowSize)) {
        error = "--size needs WIDTHxHEIGHT, not '" + v + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

int RunApp(const AppOptions& options, Host& host, const AppSetup& setup) {
  auto terminal = std::make_shared<TerminalLogSink>();
  auto capture = std::make_shared<CaptureLogSink>();
  Log::AddSink(terminal);
  Log::AddSink(capture);
  std::shared_ptr<FileLogSink> file;
  if (!options.logFile.empty()) {
    file = std::make_shared<FileLogSink>(options.logFile);
    if (file->IsOpen()) {
      Log::AddSink(file);
    } else {
      Log::Error("[App] Cannot open the log file " + options.logFile);
    }
  }

  if (options.seed) {
    Random::Seed(*options.seed);
  } else {
    Random::SeedFromEntropy();
  }

  Settings settings(options.dataDir.empty() ? Settings::DefaultDataDir()
                                            : std::filesystem::path(options.dataDir));
  Settings::SetCurrent(&settings);
  EventRecorder::Clear();

  int exitCode = 0;
  {
    World world;
    Log::SetClock([&world] { return world.GetClock().unscaledTime; });
    TweenEngine tweens;
    TweenEngine::SetCurrent(&tweens);
    world.AddAfterUpdateHook([&] {
      tweens.Step(world.GetClock().deltaTime, world.GetClock().unscaledDeltaTime);
    });
    tweens.SetCapacity(2000);
    InputSystem input(world);
    SceneManager scenes(world);
    if (setup) setup(world);

    if (host.IsHeadless()) Log::Info("[App] Running headless (no window, no audio device)");
    // Headless runs show every clip's pictures at exact game times.
    VideoPlayer::SetLockstep(host.IsHeadless());
    scenes.LoadBuildList();
    std::string first = options.scene;
    if (first.empty() && !scenes.BuildList().empty()) first = scenes.BuildList().front().name;
    if (!scenes.LoadSceneNow(first) && !scenes.BuildList().empty()) {
      Log::Error("[App] Starting with the first scene of the build list instead");
      scenes.LoadSceneNow(scenes.BuildList().front().name);
    }

    ScriptRunner script(world, host, input, capture);
    if (!options.script.empty()) script.Load(options.script);

    std::optional<double> quitAfter = options.quitAfter;
    if (host.IsHeadless() && !quitAfter && !script.Active()) {
      quitAfter = 5.0;
      Log::Info("[App] Headless run without a script: quitting after 5 simulated seconds");
    }

    // Commands before the first wait run before the first frame.
    script.Advance();

    RenderFrame frame;
    std::vector<InputEvent> events;
    double last = host.Now();
    const double start = last;
    bool running = !script.QuitRequested();
    while (running) {
      events.clear();
      host.PollEvents(events);
      host.WaitWhileHidden(events);
      for (const auto& e : events) {
        if (e.type == InputEventType::Quit) running = false;
      }
      if (!running) break;
      input.Feed(events);

      float dt = options.fixedStep;
      if (!host.IsHeadless()) {
        const double now = host.Now();
        dt = static_cast<float>(std::clamp(now - last, 0.0, 0.1));
        last = now;
      }
      world.Step(dt);
      BuildRenderFrame(world, host.Renderer().DrawableSize(), frame);
      AddParticleDraws(world, frame);
      BuildUiOverlay(world, frame);
      host.Renderer().Render(frame);

      script.Advance();
      if (script.QuitRequested()) running = false;
      const double elapsed =
          host.IsHeadless() ? world.GetClock().unscaledTime : host.Now() - start;
      if (quitAfter && elapsed + 1e-9 >= *quitAfter) running = false;
      if (host.IsHeadless() && script.Active() && script.Finished() && !quitAfter) {
        running = false;
      }
      host.PaceFrame();
    }

    if (!options.dump.empty() && !script.WriteDump(options.dump)) {
      Log::Error("[App] Cannot write the dump " + options.dump);
      exitCode = 1;
    }
    if (script.Errors() > 0) {
      Log::Error("[App] The script had " + std::to_string(script.Errors()) + " error(s)");
      exitCode = 1;
    }
    TweenEngine::SetCurrent(nullptr);
    Log::SetClock({});
  }
  Settings::SetCurrent(nullptr);
  Log::RemoveSink(capture);
  Log::RemoveSink(terminal);
  if (file) Log::RemoveSink(file);
  return exitCode;
}

}  // namespace engine
