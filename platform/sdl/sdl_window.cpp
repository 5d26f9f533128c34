#include "platform/sdl/sdl_window.h"

#include <SDL_image.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "platform/sdl/gl.h"

namespace platform {

namespace {

constexpr double DEFAULT_REFRESH = 60.0;
#ifndef __EMSCRIPTEN__
// Rasterizer threads for Mesa's software renderer. Its default, one per processor, costs
// far more in waking and waiting than it gains on frames that redraw a part of the
// screen: the title animating took 87 % of a core with 15 threads and 55 % with one.
constexpr const char* SOFTWARE_RENDER_THREADS = "1";
#endif

void Fail(const std::string& what) {
  engine::Log::Error("[Window] " + what + ": " + SDL_GetError());
}

// Room a window manager's frame (title bar, borders) takes around the window.
constexpr glm::ivec2 FRAME_ALLOWANCE{16, 56};

// Whether an X11 window manager is running: it alone answers fullscreen requests. Without
// one (a kiosk) the window is sized to the screen by hand. Other systems always have one.
bool FindWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string(driver) != "x11") return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // Xlib is loaded already by SDL's X11 driver; three of its calls are needed here.
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using DefaultRoot = ::Window (*)(Display*);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
  auto root = reinterpret_cast<DefaultRoot>(SDL_LoadFunction(xlib, "XDefaultRootWindow"));
  auto property = reinterpret_cast<GetProperty>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(SDL_LoadFunction(xlib, "XFree"));
  bool found = true;
  if (intern && root && property && release) {
    // A window manager that follows the desktop conventions names its check window on
    // the root window.
    Display* display = info.info.x11.display;
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = property(display, root(display), check, 0, 1, False, AnyPropertyType, &type,
                                &format, &count, &after, &data);
    found = status == Success && count > 0;
    if (data) release(data);
  }
  SDL_UnloadObject(xlib);
  return found;
#else
  (void)window;
  return true;
#endif
}

}  // namespace

double SdlWindow::Now() {
  static const uint64_t start = SDL_GetPerformanceCounter();
  return static_cast<double>(SDL_GetPerformanceCounter() - start) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

SdlWindow::SdlWindow(const WindowOptions& options) {
  // Touches arrive as fingers; keep SDL from also turning them into mouse events, and
  // mouse clicks into touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Fail("SDL video could not start");
    return;
  }
  videoStarted = true;
#ifndef __EMSCRIPTEN__
  // Read when the GL library first talks to the display; a user's own setting stays.
  setenv("LP_NUM_THREADS", SOFTWARE_RENDER_THREADS, 0);
#endif
#ifdef __EMSCRIPTEN__
  // OpenGL ES 3.0, which is WebGL 2 in a browser.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // The first size fits the display's usable area (less a frame), keeping its shape, so
  // no edge (and no button near it) is cut off on a small screen.
  glm::ivec2 size = options.size;
  glm::ivec2 position{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
  SDL_Rect usable;
  if (options.fitScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
      usable.h > 0) {
    size = FitWindowSize(options.size, glm::ivec2(usable.w, usable.h) - FRAME_ALLOWANCE);
    if (size != options.size) {
      engine::Log::Info("[Window] " + std::to_string(options.size.x) + "x" +
                        std::to_string(options.size.y) + " does not fit the screen's " +
                        std::to_string(usable.w) + "x" + std::to_string(usable.h) +
                        "; opening at " + std::to_string(size.x) + "x" + std::to_string(size.y));
    }
    position = {usable.x + (usable.w - size.x) / 2,
                usable.y + (usable.h - size.y + FRAME_ALLOWANCE.y - FRAME_ALLOWANCE.x) / 2};
  }
  window = SDL_CreateWindow(options.title.c_str(), position.x, position.y, size.x, size.y, flags);
  if (!window) {
    Fail("the window could not open");
    return;
  }
  windowManager = FindWindowManager(window);
  if (options.fullscreen) SetFullscreen(true);
  SDL_ShowWindow(window);
  context = SDL_GL_CreateContext(window);
  if (!context) {
    Fail("no OpenGL 3.3 core context");
    return;
  }
  SDL_GL_MakeCurrent(window, context);
  vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  SDL_DisplayMode mode;
  double refresh = DEFAULT_REFRESH;
  if (vsync && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
      mode.refresh_rate > 0) {
    refresh = mode.refresh_rate;
  }
  frameInterval = 1.0 / refresh;
  // The first picture goes up now, before the renderer compiles its shaders and the game
  // reads its files, so the window never opens blank.
  glClearColor(options.startColor.r, options.startColor.g, options.startColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  nextFrame = Now();
  Uint32 state = SDL_GetWindowFlags(window);
  visible = !(state & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  glm::ivec2 drawable = DrawableSize();
  engine::Log::Info("[Window] " + std::to_string(drawable.x) + "x" + std::to_string(drawable.y) +
                    " pixels, vsync " + (vsync ? "on" : "off"));
}

SdlWindow::~SdlWindow() {
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 SdlWindow::DrawableSize() const {
  glm::ivec2 size{0};
  if (window) SDL_GL_GetDrawableSize(window, &size.x, &size.y);
  return size;
}

glm::ivec2 SdlWindow::WindowSize() const {
  glm::ivec2 size{0};
  if (window) SDL_GetWindowSize(window, &size.x, &size.y);
  return size;
}

bool SdlWindow::IsFullscreen() const {
  if (!windowManager) return coversScreen;
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::SetFullscreen(bool fullscreen) {
  if (!window) return;
  exposed = true;
  if (windowManager) {
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      Fail(fullscreen ? "fullscreen failed" : "leaving fullscreen failed");
    }
    return;
  }
  // No window manager: fullscreen is a borderless window over the whole display, and
  // leaving it puts back the window's own size and place. The drawing size follows the
  // real window both ways.
  if (fullscreen == coversScreen) return;
  if (fullscreen) {
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0) {
      Fail("fullscreen failed");
      return;
    }
    SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
    SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
  } else {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
    SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
  }
  coversScreen = fullscreen;
}

bool SdlWindow::TakeExposed() {
  bool was = exposed;
  exposed = false;
  return was;
}

void SdlWindow::SetVisible(bool value, std::vector<engine::InputEvent>& out) {
  if (visible == value) return;
  visible = value;
  engine::InputEvent e;
  e.type = value ? engine::InputEventType::WindowShown : engine::InputEventType::WindowHidden;
  e.time = Now();
  out.push_back(e);
  if (value) {
    exposed = true;
    nextFrame = Now();
  }
}

void SdlWindow::HandleEvent(const SDL_Event& event, std::vector<engine::InputEvent>& out) {
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        engine::InputEvent e;
        e.type = engine::InputEventType::WindowResized;
        e.size = DrawableSize();
        e.time = Now();
        out.push_back(e);
        exposed = true;
        break;
      }
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_MINIMIZED:
        SetVisible(false, out);
        break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        SetVisible(true, out);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        exposed = true;
        break;
      default:
        break;
    }
    return;
  }
  if (event.type == SDL_APP_WILLENTERBACKGROUND) {
    SetVisible(false, out);
    return;
  }
  if (event.type == SDL_APP_DIDENTERFOREGROUND) {
    SetVisible(true, out);
    return;
  }
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
    SetFullscreen(!IsFullscreen());
  }
  input.Translate(event, WindowSize(), DrawableSize(), out);
}

void SdlWindow::PollEvents(std::vector<engine::InputEvent>& out) {
  if (!videoStarted) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, out);
}

void SdlWindow::WaitEvents(std::vector<engine::InputEvent>& out, int timeoutMs) {
  if (!videoStarted) return;
  SDL_Event event;
  int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
  if (got) HandleEvent(event, out);
  PollEvents(out);
}

void SdlWindow::Present() {
  if (window) SDL_GL_SwapWindow(window);
}

void SdlWindow::SetIcon(const std::string& pngPath) {
  if (!window) return;
  SDL_Surface* icon = IMG_Load(pngPath.c_str());
  if (!icon) {
    engine::Log::Warning("[Window] SetIcon: cannot read \"" + pngPath +
                         "\"; the desktop's own icon shows. Detail=" + IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

void SdlWindow::PaceFrame(double extraSeconds) {
  double now = Now();
  const double wake = nextFrame + std::max(0.0, extraSeconds);
  if (now < wake) {
    // Waits in the event queue rather than sleeping, so a tap or a key wakes the game at
    // once; the event stays queued for the next poll.
    SDL_WaitEventTimeout(nullptr, static_cast<int>((wake - now) * 1000.0 + 0.5));
    now = Now();
  }
  // Due one interval after this frame began (an event may have ended the wait early).
  nextFrame = std::min(wake, now) + frameInterval;
  // After a long frame start counting again rather than rushing to catch up.
  if (nextFrame < now) nextFrame = now + frameInterval;
}

}  // namespace platform
