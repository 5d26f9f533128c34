#include "engine/app/app.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "engine/analytics/analytics.h"
#include "engine/app/host.h"
#include "engine/app/line_reader.h"
#include "engine/app/play_mode.h"
#include "engine/app/scene_manager.h"
#include "engine/app/script.h"
#include "engine/app/tap_targets.h"
#include "engine/audio/audio_manager.h"
#include "engine/crash/crash_reporter.h"
#include "engine/data_folder.h"
#include "engine/data_folder_lock.h"
#include "engine/event_recorder.h"
#include "engine/input/input.h"
#include "engine/input/key_names.h"
#include "engine/input/screen_centre.h"
#include "engine/links/url_opener.h"
#include "engine/loader/asset_loader.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/random.h"
#include "engine/rate/network_status.h"
#include "engine/render/render_system.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/settings.h"
#include "engine/text/parse_number.h"
#include "engine/tween.h"
#include "engine/ui/ui_system.h"
#include "engine/video/video_player.h"
#include "engine/world.h"

namespace engine {

namespace {

// Window sizes up to this many pixels a side.
constexpr int MAX_WINDOW_SIDE = 16384;
// --quit-after up to a day.
constexpr double MAX_QUIT_AFTER = 86400.0;
// A script is a short text; anything larger is not one.
constexpr std::uintmax_t MAX_SCRIPT_BYTES = 1 << 20;
// Log lines kept for the dump: the newest, so that a long play keeps a bounded log.
constexpr size_t MAX_DUMP_LOG_LINES = 20000;

bool ParseSize(const std::string& text, glm::ivec2& out) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto w = ParseWholeNumber<int>(std::string_view(text).substr(0, x), 1, MAX_WINDOW_SIDE);
  auto h = ParseWholeNumber<int>(std::string_view(text).substr(x + 1), 1, MAX_WINDOW_SIDE);
  if (!w || !h) return false;
  out = {*w, *h};
  return true;
}

// False when any of the text did not reach the file, however late the failure came
// (a full disk shows itself at the last flush).
bool WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text;
  out.close();
  return !out.fail();
}

// True when a whole PNG file is at the path: it ends with the IEND chunk, so a picture
// cut short by a full disk, or one sent to a device, does not count as written.
bool IsWholePng(const std::string& path) {
  static constexpr std::string_view PNG_END("IEND\xAE\x42\x60\x82", 8);
  const TextFile tail = DataFolder::ReadTail(path, PNG_END.size());
  return tail.text && *tail.text == PNG_END;
}

}  // namespace

Color StartSceneColor(const std::string& scene) {
  Color color = Color::Black();
  auto list = Resources::TryLoadText("scenes/build.json");
  auto listJson = list ? ParseJson(*list) : std::nullopt;
  if (!listJson || !listJson->is_object()) return color;
  auto scenes = listJson->find("scenes");
  if (scenes == listJson->end() || !scenes->is_array()) return color;
  std::string path;
  for (const auto& entry : *scenes) {
    if (entry.is_object() && entry.contains("name") && entry["name"] == scene &&
        entry.contains("path") && entry["path"].is_string()) {
      path = entry["path"].get<std::string>();
    }
  }
  auto text = path.empty() ? std::nullopt : Resources::TryLoadText(path);
  auto file = text ? ParseJson(*text) : std::nullopt;
  if (!file || !file->is_object() || !file->contains("objects") || !(*file)["objects"].is_array())
    return color;
  for (const auto& object : (*file)["objects"]) {
    if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
      continue;
    for (const auto& c : object["components"]) {
      if (c.is_object() && c.contains("type") && c["type"] == "Camera" &&
          c.contains("backgroundColor") && c["backgroundColor"].is_string()) {
        Color found;
        if (Color::FromHex(c["backgroundColor"].get<std::string>(), found)) return found;
        return color;
      }
    }
  }
  return color;
}

namespace {

// A window shows its start scene's background at once, before fonts, sounds and the
// first scene are read, so the game answers its launch without a blank wait.
void PresentStartFrame(Host& host, const AppOptions& options) {
  RenderFrame frame;
  frame.size = host.Renderer().DrawableSize();
  frame.hasCamera = true;
  frame.camera.clear = ClearMode::SolidColor;
  frame.camera.clearColor =
      options.startColor ? *options.startColor : StartSceneColor(options.scene);
  host.Renderer().Render(frame);
}

// Loads the scene asked for, else the first of the build list. A scene that cannot be
// loaded fails the run (false); the game still goes on with the first scene of the build
// list, so a child never meets a dead screen.
bool LoadFirstScene(SceneManager& scenes, const std::string& requested) {
  const bool listed = scenes.LoadBuildList();
  const std::string firstListed =
      scenes.BuildList().empty() ? std::string() : scenes.BuildList().front().name;
  const std::string first = requested.empty() ? firstListed : requested;
  if (scenes.LoadSceneNow(first)) return listed;
  Log::Error("[App] Start: the first scene could not be loaded. Detail=" + first);
  // A file that failed has already been replaced by the fallback scene.
  if (!firstListed.empty() && first != firstListed && scenes.FailedLoads() == 0) {
    Log::Error("[App] Starting with the first scene of the build list instead");
    scenes.LoadSceneNow(firstListed);
  }
  return false;
}

// A driver that stops reading the answers must not kill the game with a broken pipe;
// the run ends when its input does.
void IgnoreBrokenPipes() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

// Runs the automation script between frames.
class ScriptRunner {
 public:
  ScriptRunner(World& runWorld, Host& runHost, InputSystem& runInput,
               std::shared_ptr<CaptureLogSink> logCapture)
      : world(runWorld), host(runHost), input(runInput), capture(std::move(logCapture)) {}

  // False (with an error line) when the file cannot be read as a script.
  bool Load(const std::string& path) {
    label = path;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
      Fail("[Script] Load: cannot read the script file. Detail=" + path);
      return false;
    }
    if (size > MAX_SCRIPT_BYTES) {
      Fail("[Script] Load: the script file is larger than " + std::to_string(MAX_SCRIPT_BYTES) +
           " bytes. Detail=" + path);
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
      Fail("[Script] Load: cannot read the script file. Detail=" + path);
      return false;
    }
    ParsedScript parsed = ParseScript(text, path);
    for (const auto& e : parsed.errors) Fail(e);
    commands = std::move(parsed.commands);
    loaded = true;
    return true;
  }

  // Commands come from standard input as they arrive, and each one is answered on
  // standard output once it has finished: "ok COMMAND" or "error REASON". Blocking: the
  // game waits (its clock still) for each next line.
  void LoadStdin(bool blocking) {
    label = "stdin";
    stdinLines = std::make_unique<StdinLineReader>(blocking, MAX_SCRIPT_LINE_BYTES);
    loaded = true;
    IgnoreBrokenPipes();
  }

  bool Active() const { return loaded; }
  // True once the last command has run to its end (its frames or seconds have passed)
  // and, for standard input, the input has ended.
  bool Finished() const {
    return !loaded ||
           (next >= commands.size() && !Waiting() && (!stdinLines || stdinLines->Ended()));
  }
  bool QuitRequested() const { return quit; }
  int Errors() const { return errors; }

  // Runs commands until one of them waits.
  void Advance() {
    if (!loaded) return;
    if (framesLeft > 0) --framesLeft;
    if (Waiting()) return;
    if (pending) {
      const ScriptCommand done = std::move(*pending);
      pending.reset();
      Answer(done);
    }
    while (!quit) {
      if (next >= commands.size() && !ReadLine()) return;
      const ScriptCommand& c = commands[next++];
      commandError.clear();
      if (Execute(c)) {
        pending = c;
        return;
      }
      Answer(c);
    }
  }

 private:
  // Waits run on unscaled time, so a paused game cannot hold a script up.
  bool Waiting() const {
    return framesLeft > 0 || world.GetClock().unscaledTime + 1e-9 < waitUntil;
  }

  std::string Where(const ScriptCommand& c) const { return label + ":" + std::to_string(c.line); }

  void Fail(const std::string& line) {
    ++errors;
    commandError = line;
    Log::Error(line);
  }

  // Takes lines from standard input until one holds a command; false when none has
  // arrived (or the input has ended). Malformed lines are answered with their error.
  bool ReadLine() {
    if (!stdinLines) return false;
    commands.clear();
    next = 0;
    while (auto read = stdinLines->Next()) {
      ++stdinLineCount;
      if (read->tooLong) {
        // Not kept, nor quoted: only that it was too long.
        const std::string error = label + ":" + std::to_string(stdinLineCount) +
                                  ": the line is longer than " +
                                  std::to_string(MAX_SCRIPT_LINE_BYTES) + " bytes; not read";
        Fail("[Script] " + error);
        Reply("error " + error);
        continue;
      }
      ParsedLine line = ParseScriptLine(read->text, label, stdinLineCount);
      if (!line.error.empty()) {
        Fail("[Script] " + line.error);
        Reply("error " + line.error);
      }
      if (line.command) {
        commands.push_back(std::move(*line.command));
        return true;
      }
    }
    return false;
  }

  // The answer to a finished command read from standard input.
  void Answer(const ScriptCommand& c) {
    if (!stdinLines) return;
    if (!commandError.empty()) {
      const std::string prefix = "[Script] ";
      const bool prefixed = commandError.rfind(prefix, 0) == 0;
      Reply("error " + commandError.substr(prefixed ? prefix.size() : 0));
      commandError.clear();
      return;
    }
    Reply("ok " + c.name + (c.rest.empty() ? "" : " " + c.rest));
  }

  // Exactly one line per answer, whatever bytes the command held, so a driver reading
  // line by line stays in step.
  static void Reply(const std::string& line) {
    const std::string text = ToOneLine(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

  // True when the command waits for later frames.
  bool Execute(const ScriptCommand& c) {
    if (c.name == "wait") {
      waitUntil = world.GetClock().unscaledTime + c.seconds;
      return Waiting();
    }
    if (c.name == "frames") {
      framesLeft = c.frames;
      return Waiting();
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
      input.InjectTap(c.pixels);
      return false;
    }
    if (c.name == "swipe") {
      input.InjectSwipe(c.pixels);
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
        Fail("[Script] " + Where(c) +
             ": screenshot needs a window; nothing saved in a headless run");
      } else if (!host.Renderer().SaveScreenshot(c.args[0]) || !IsWholePng(c.args[0])) {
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
  // Writes the inspector dump; false (never an exception) when it cannot.
  bool WriteDump(const std::string& path) {
    try {
      return WriteTextFile(path, DumpText());
    } catch (const std::exception& e) {
      Log::Error(std::string("[App] WriteDump: the dump could not be made. Detail=") + e.what());
      return false;
    }
  }

 private:
  std::string DumpText() const {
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
    if (capture->Dropped() > 0) dump["log_dropped"] = capture->Dropped();
    dump["tappable"] = TapTargets(world);
    // Texts are made valid UTF-8 where they enter the log and the recorder; any other
    // ill-formed byte is replaced here rather than failing the dump.
    return dump.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }

  World& world;
  Host& host;
  InputSystem& input;
  std::shared_ptr<CaptureLogSink> capture;
  std::vector<ScriptCommand> commands;
  std::unique_ptr<StdinLineReader> stdinLines;
  int stdinLineCount = 0;
  std::optional<ScriptCommand> pending;  // the command waited for, answered when done
  std::string commandError;              // why the command just run failed, if it did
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
  std::string keys = " ";
  size_t lineStart = 0;
  for (const std::string& name : KeyNames()) {
    if (keys.size() - lineStart + name.size() > 78) {
      keys += "\n ";
      lineStart = keys.size() - 1;
    }
    keys += " " + name;
  }
  return "Usage: tallos [options]\n"
         "  --headless           run without a window or audio device (recording backends)\n"
         "  --scene NAME         first scene (default: the first scene of the build list)\n"
         "  --seed N             seed of the random generator (default: system entropy)\n"
         "  --data-dir DIR       folder of the stored settings (default: XDG data home)\n"
         "  --locale CODE        language: en, es, fr, pt, de or ko\n"
         "  --script FILE        automation script, one command per line (see below)\n"
         "                       (- reads them from standard input, answering each)\n"
         "  --dump FILE          write the inspector dump (JSON) at exit\n"
         "  --log FILE           also write the log to FILE\n"
         "  --quit-after SECONDS quit after that many (simulated when headless) seconds,\n"
         "                       at most 86400\n"
         "  --fullscreen         start in fullscreen (F11 toggles)\n"
         "  --size WxH           window size (default 1280x720)\n"
         "  --help               this text\n"
         "\n"
         "Script commands: wait SECONDS, frames N, tap PATH, tap-screen X Y, swipe DX DY,\n"
         "key NAME, dump FILE, screenshot FILE, log TEXT, quit (# starts a comment).\n"
         "Waits go up to " +
         std::to_string(static_cast<int>(MAX_SCRIPT_SECONDS)) + " seconds, frames up to " +
         std::to_string(MAX_SCRIPT_FRAMES) + ", pixels up to " +
         std::to_string(static_cast<int>(MAX_SCRIPT_PIXELS)) +
         " either way.\n"
         "Key names, in any case:\n" +
         keys +
         "\n"
         "The assets are read from $TALLOS_ASSETS when it is set, else from\n"
         "share/tallos/assets beside the installed program, else from the source tree.\n";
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
      if (!value(v)) return std::nullopt;
      o.seed = ParseWholeNumber<uint64_t>(v, 0, std::numeric_limits<uint64_t>::max());
      if (!o.seed) {
        error = "--seed needs a whole number from 0 to 2^64-1, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--quit-after") {
      if (!value(v)) return std::nullopt;
      o.quitAfter = ParseDecimalNumber(v, 0.0, MAX_QUIT_AFTER);
      if (!o.quitAfter) {
        error = "--quit-after needs a number of seconds from 0 to " +
                std::to_string(static_cast<int>(MAX_QUIT_AFTER)) + ", not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--crash-after") {
      // Hidden: ends the run with a fatal signal, to test crash reports.
      if (!value(v)) return std::nullopt;
      auto seconds = ParseDecimalNumber(v, 0.0, MAX_QUIT_AFTER);
      if (!seconds) {
        error = "--crash-after needs a number of seconds, not '" + v + "'";
        return std::nullopt;
      }
      o.crashAfter = *seconds;
    } else if (a == "--analytics-fail") {
      // Hidden: the analytics dependency check fails, to test the game without it.
      o.analyticsFail = true;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      if (!ParseSize(v, o.windowSize)) {
        error = "--size needs WIDTHxHEIGHT, each from 1 to 16384, not '" + v + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

// Everything one run holds, in the order it is set up (and torn down in reverse).
struct AppRun::State {
  State(const AppOptions& runOptions, Host& runHost) : options(runOptions), host(runHost) {}

  AppOptions options;
  Host& host;
  bool scriptFromStdin = false;
  std::shared_ptr<TerminalLogSink> terminal;
  std::shared_ptr<CaptureLogSink> capture;
  std::shared_ptr<FileLogSink> file;
  std::unique_ptr<DataFolderLock> folderLock;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Localization> localization;
  std::unique_ptr<AssetLoader> loader;
  std::unique_ptr<Analytics> analytics;
  // What the run's world and the game's static calls reach the services through.
  Services services;
  // Headless backends, in place until the program's set-up provides the platform's.
  UrlOpener recordingLinks;
  NetworkStatus headlessNetwork;

  // The audio manager outlives the world, so that sources stopping on the way out
  // still reach it.
  struct Game {
    explicit Game(std::unique_ptr<AudioBackend> backend) : audio(std::move(backend)) {}
    AudioManager audio;
    // These outlive the world too: components leaving with it still reach them.
    std::unique_ptr<TweenEngine> tweens;
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<InputSystem> input;
    World world;
    EventHandle followLocale;
    World::HookHandle stepTweens;
    std::unique_ptr<ScriptRunner> script;
  };
  std::unique_ptr<Game> game;

  bool scriptMissing = false;
  bool logLost = false;  // the --log file could not be opened or written
  bool startFailed = false;
  std::optional<double> quitAfter;
  RenderFrame frame;
  std::vector<InputEvent> events;
  double last = 0.0;
  double start = 0.0;
  bool running = false;
  // Frames since the last scene load, while the host has yet to be told it has settled.
  std::optional<int> framesSinceLoad;
};

AppRun::AppRun(const AppOptions& options, Host& host, const AppSetup& setup)
    : state(std::make_unique<State>(options, host)) {
  State& s = *state;
  s.services.MakeRunCurrent();
  if (!host.IsHeadless()) PresentStartFrame(host, options);
  // Commands read from standard input are answered on standard output, so the log
  // keeps to standard error then.
  s.scriptFromStdin = options.script == "-";
  s.terminal = std::make_shared<TerminalLogSink>(s.scriptFromStdin);
  s.capture = std::make_shared<CaptureLogSink>(MAX_DUMP_LOG_LINES);
  Log::AddSink(s.terminal);
  Log::AddSink(s.capture);
  if (!options.logFile.empty()) {
    s.file = std::make_shared<FileLogSink>(options.logFile);
    if (s.file->IsOpen()) {
      Log::AddSink(s.file);
    } else {
      Log::Error("[App] Cannot open the log file " + options.logFile);
      s.file.reset();
      s.logLost = true;
    }
  }
  Resources::LogRoot();

  if (options.seed) {
    Random::Seed(*options.seed);
  } else {
    Random::SeedFromEntropy();
  }

  const std::filesystem::path dataDir =
      options.dataDir.empty() ? Settings::DefaultDataDir() : std::filesystem::path(options.dataDir);
  // One writer per data folder: a second instance plays on what the first one keeps,
  // with its own progress in memory only.
  s.folderLock = std::make_unique<DataFolderLock>(dataDir);
  const bool writer = s.folderLock->Held();
  if (!writer) {
    Log::Warning("[DataFolder] Lock: another Tallos is using " + dataDir.string() +
                 "; this one keeps its progress in memory only, for this run");
  }
  s.settings = std::make_unique<Settings>(
      dataDir, writer ? Settings::Access::ReadWrite : Settings::Access::ReadOnly);
  s.services.Provide(*s.settings);
  EventRecorder::Clear();
  // Ready on the first frame, so the boot scene finds the locale chosen.
  s.localization = std::make_unique<Localization>(*s.settings);
  Localization& localization = *s.localization;
  s.services.Provide(localization);
  localization.Initialize({options.locale, options.systemLanguages});
  CrashReporter::Install(dataDir, TALLOS_VERSION);
  PlayMode::SetPlaying(true);

  // Background work answers on the main thread, at the start of each frame; headless
  // runs wait for it so that they repeat exactly.
  s.loader = std::make_unique<AssetLoader>();
  AssetLoader& loader = *s.loader;
  s.services.Provide(loader);
  loader.SetWaitForLoads(host.IsHeadless());
  s.analytics = writer ? std::make_unique<Analytics>(dataDir) : std::make_unique<Analytics>();
  Analytics& analytics = *s.analytics;
  s.services.Provide(analytics);
  analytics.SetWaitForChecks(host.IsHeadless());
  if (options.analyticsFail)
    analytics.SimulateDependencyFailure(DependencyStatus::UnavailableOther);

  s.game = std::make_unique<State::Game>(host.OpenAudio());
  AudioManager& audio = s.game->audio;
  s.services.Provide(audio);
  s.services.Provide(s.recordingLinks);
  s.services.Provide(s.headlessNetwork);
  World& world = s.game->world;
  world.SetServices(s.services);
  audio.Attach(world);
  audio.LoadMixers();
  audio.LoadGroups();
  // Localized sounds follow the selected locale from its start-up choice on, so any
  // scene opened directly speaks the language the game would have chosen.
  audio.SetLanguage(localization.SelectedLocale().code);
  s.game->followLocale = localization.Event_SelectedLocaleChanged.Add(
      [&audio](const Locale& locale) { audio.SetLanguage(locale.code); });
  Log::SetClock([&world] { return world.GetClock().unscaledTime; });
  s.game->tweens = std::make_unique<TweenEngine>();
  TweenEngine& tweens = *s.game->tweens;
  s.services.Provide(tweens);
  s.game->stepTweens = world.AddHook(World::HookStage::AfterUpdate, [&] {
    tweens.Step(world.GetClock().deltaTime, world.GetClock().unscaledDeltaTime);
  });
  tweens.SetCapacity(2000);
  world.AddFrameStartHook([&] {
    loader.Deliver();
    analytics.Deliver();
  });
  s.game->input = std::make_unique<InputSystem>(world);
  s.game->scenes = std::make_unique<SceneManager>(world);
  SceneManager& scenes = *s.game->scenes;
  s.services.Provide(scenes);
  scenes.SceneLoaded.Add([&s](const std::string&) { s.framesSinceLoad = 0; });
  world.AddFrameStartHook([&localization] { localization.Update(); });
  if (setup) setup(world);

  if (host.IsHeadless()) Log::Info("[App] Running headless (no window, no audio device)");
  // Headless runs show every clip's pictures at exact game times.
  VideoPlayer::SetLockstep(host.IsHeadless());
  s.game->script = std::make_unique<ScriptRunner>(world, host, *s.game->input, s.capture);
  ScriptRunner& script = *s.game->script;
  // A script that cannot be read ends the run at once, before any scene loads.
  if (s.scriptFromStdin) script.LoadStdin(host.IsHeadless());
  s.scriptMissing = !options.script.empty() && !s.scriptFromStdin && !script.Load(options.script);

  s.startFailed = !s.scriptMissing && !LoadFirstScene(scenes, options.scene);

  s.quitAfter = options.quitAfter;
  if (host.IsHeadless() && !s.quitAfter && options.script.empty()) {
    s.quitAfter = 5.0;
    Log::Info("[App] Headless run without a script: quitting after 5 simulated seconds");
  }

  // Commands before the first wait run before the first frame.
  script.Advance();

  s.last = host.Now();
  s.start = s.last;
  s.running = !script.QuitRequested() && !s.scriptMissing;
}

AppRun::~AppRun() {
  if (state) Finish();
}

bool AppRun::Frame() {
  if (!state || !state->running) return false;
  State& s = *state;
  Host& host = s.host;
  const AppOptions& options = s.options;
  World& world = s.game->world;
  ScriptRunner& script = *s.game->script;
  bool& running = s.running;

  s.events.clear();
  host.PollEvents(s.events);
  host.WaitWhileHidden(s.events);
  for (const auto& e : s.events) {
    if (e.type == InputEventType::Quit) running = false;
  }
  if (!running) return false;
  s.game->input->Feed(s.events);

  float dt = options.fixedStep;
  if (!host.IsHeadless()) {
    const double now = host.Now();
    dt = static_cast<float>(std::clamp(now - s.last, 0.0, 0.1));
    s.last = now;
  }
  world.Step(dt);
  BuildRenderFrame(world, host.Renderer().DrawableSize(), s.frame);
  AddParticleDraws(world, s.frame);
  BuildUiOverlay(world, s.frame);
  host.Renderer().Render(s.frame);
  // A scene's first frames still build (the Tallos, the renderer's states); three seconds
  // on, what the load freed stays free.
  constexpr int SETTLED_AFTER_FRAMES = 180;
  if (s.framesSinceLoad && ++*s.framesSinceLoad >= SETTLED_AFTER_FRAMES) {
    s.framesSinceLoad.reset();
    host.ReturnFreeMemory();
  }

  script.Advance();
  if (script.QuitRequested()) running = false;
  const double elapsed = host.IsHeadless() ? world.GetClock().unscaledTime : host.Now() - s.start;
  if (s.quitAfter && elapsed + 1e-9 >= *s.quitAfter) running = false;
  if (options.crashAfter && elapsed + 1e-9 >= *options.crashAfter) {
    Log::Error("[App] Crashing on purpose (--crash-after)");
    std::raise(SIGSEGV);
  }
  // The end of the script (or of standard input) ends the run, in a window too.
  if (script.Active() && script.Finished() && !s.quitAfter) running = false;
  return running;
}

Services& AppRun::GetServices() {
  return state ? state->services : Services::OfRun();
}

bool AppRun::WriteDump(const std::string& path) {
  return state && state->game->script->WriteDump(path);
}

int AppRun::Finish() {
  if (!state) return 0;
  State& s = *state;
  const AppOptions& options = s.options;
  int exitCode = 0;
  {
    SceneManager& scenes = *s.game->scenes;
    s.services.Provide(scenes);
    ScriptRunner& script = *s.game->script;
    // A progress save that failed to the end is said at the end too, where it is seen.
    s.settings->Flush();
    if (!s.settings->IsSaved() && s.folderLock->Held() &&
        DataFolder::Reported(DataKind::Progress)) {
      Log::Error("[Settings] Exit: the progress of this run could not be saved. Detail=" +
                 s.settings->FilePath().string());
    }
    if (!options.dump.empty() && !script.WriteDump(options.dump)) {
      Log::Error("[App] Cannot write the dump " + options.dump);
      exitCode = 1;
    }
    if (s.startFailed) exitCode = 1;
    if (scenes.FailedLoads() > 0) {
      Log::Error("[App] Scene loads failed: " + std::to_string(scenes.FailedLoads()) +
                 ". Detail=" + scenes.LastError());
      exitCode = 1;
    }
    if (script.Errors() > 0) {
      Log::Error("[App] The script had " + std::to_string(script.Errors()) + " error(s)");
      exitCode = 1;
    }

    Log::SetClock({});
    s.localization->Event_SelectedLocaleChanged.Remove(s.game->followLocale);
    s.game.reset();
  }
  PlayMode::SetPlaying(false);
  CrashReporter::Uninstall();
  Log::RemoveSink(s.capture);
  if (s.file) {
    Log::RemoveSink(s.file);
    if (!s.file->Close()) {
      // The terminal is all that is left to say it on.
      Log::Error("[App] The log file " + options.logFile + " could not be written whole");
      s.logLost = true;
    }
  }
  if (s.logLost) exitCode = 1;
  Log::RemoveSink(s.terminal);
  state.reset();
  return exitCode;
}

int RunApp(const AppOptions& options, Host& host, const AppSetup& setup) {
  AppRun run(options, host, setup);
  while (run.Frame()) host.PaceFrame();
  return run.Finish();
}

}  // namespace engine
