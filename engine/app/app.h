#pragma once
// The game's run: command line, set-up of the engine services, the frame loop, the
// automation script and the dump at exit.

#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"

namespace engine {

class Host;
class Services;
class World;

struct AppOptions {
  bool headless = false;
  bool fullscreen = false;
  glm::ivec2 windowSize{1280, 720};
  std::string scene;  // first scene; empty: the first scene of the build list
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string locale;
  // The system's preferred languages, most preferred first (set by the executable).
  std::vector<std::string> systemLanguages;
  // The first scene's background colour, when the executable has read it already for its
  // window (StartSceneColor); the run's first picture then uses it instead of reading the
  // scene again.
  std::optional<Color> startColor;
  std::string script;
  std::string dump;
  std::string logFile;
  std::optional<double> quitAfter;  // seconds (simulated when headless)
  float fixedStep = 1.0f / 60.0f;
  bool help = false;
  std::optional<double> crashAfter;  // hidden: crash on purpose after that many seconds
  bool analyticsFail = false;        // hidden: the analytics dependency check fails
};

// Parses the command line. On a bad argument, returns nothing and fills `error`.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error);
std::string AppUsage();

// Game-specific set-up run once the world exists (and before the first scene loads). It may
// provide the platform's services in place of the headless ones (world.Services()).
using AppSetup = std::function<void(World&)>;

// One run of the game, a frame at a time, for hosts that own the loop (a browser calls
// back once per frame). The constructor sets up the services and loads the first scene;
// Frame runs one frame and says whether the run goes on; Finish writes the dump, tears
// the run down and returns the process exit code (the destructor finishes a run that
// was not finished).
class AppRun {
 public:
  AppRun(const AppOptions& options, Host& host, const AppSetup& setup = {});
  ~AppRun();
  AppRun(const AppRun&) = delete;
  AppRun& operator=(const AppRun&) = delete;
  bool Frame();
  // The services this run set up (until it is finished).
  Services& GetServices();
  // The inspector dump now; false when it cannot be written.
  bool WriteDump(const std::string& path);
  int Finish();

 private:
  struct State;
  std::unique_ptr<State> state;
};

// Runs the game until it quits; returns the process exit code (non-zero when the
// script had errors).
// The background colour of the first camera of a listed scene, read from its file
// without loading it, for the window's very first frame. Black when the scene or its
// camera cannot be found: the scene's real load reports what is wrong.
Color StartSceneColor(const std::string& scene);

int RunApp(const AppOptions& options, Host& host, const AppSetup& setup = {});

}  // namespace engine
