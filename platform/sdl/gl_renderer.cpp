/*
 * Draws frames of meshes, sprites and overlay items with OpenGL, redrawing just the parts that
 * changed. Render compares a frame with the last one, works out the damaged boxes and runs Draw
 * for each box, or once for the whole screen; Draw does opaque meshes, then blended items, then
 * the overlay. Between frames the picture stays in an offscreen canvas or a kept back buffer.
 * State tracks the bound texture, vertex array and mesh program to skip repeated binds, so code
 * that binds past these trackers must see that they are reset.
 */
#include "platform/sdl/gl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "engine/log.h"
#include "engine/render/frame_damage.h"
#include "platform/sdl/gl_mesh_cache.h"
#include "platform/sdl/gl_program.h"
#include "platform/sdl/gl_shaders.h"
#include "platform/sdl/gl_texture_cache.h"
#include "platform/sdl/text_rasterizer.h"

namespace platform {

namespace {

constexpr float MESH_TEXTURE_PIXELS = 256.0f;  // SVG size step for textures on meshes
// Counted in presented frames, as frameCounter moves in EndFrame. A text last used at frame 100
// goes at frame 720, the first multiple of SWEEP_EVERY more than 600 frames later.
constexpr uint64_t KEEP_TEXT_FRAMES = 600;
constexpr uint64_t SWEEP_EVERY = 120;

// The blend function adds the source colour as it is (GL_ONE), so alpha has to be multiplied in
// beforehand: red 1.0 at alpha 0.5 becomes 0.5, and black at alpha 0 changes nothing.
glm::vec4 Premultiplied(const engine::Color& c) {
  return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// The fields must match attributes 0, 1 and 2 set up in QuadBuffer. Four of these in a row make
// one quad.
struct QuadVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

// A run of quads drawn with one texture (and, in the overlay, one clip rectangle).
struct QuadBatch {
  GLuint texture = 0;
  // Counted in quads; QuadBuffer::Draw turns them into index positions.
  size_t first = 0;
  size_t count = 0;
  std::optional<engine::Rect> clip;
};

// One streaming vertex buffer of quads and a fixed index pattern for them.
class QuadBuffer {
 public:
  // The vertex array records the attribute pointers with the buffer bound at that moment, and the
  // index buffer binding, so a draw later needs to bind just the vertex array.
  QuadBuffer() {
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    constexpr GLsizei STRIDE = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    // Unbound here so that a later index buffer bind elsewhere cannot replace the one recorded.
    glBindVertexArray(0);
  }
  ~QuadBuffer() {
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &vertices);
    glDeleteBuffers(1, &indices);
  }
  QuadBuffer(const QuadBuffer&) = delete;
  QuadBuffer& operator=(const QuadBuffer&) = delete;

  // Expects four vertices to a quad and replaces what the last upload held, so a pass must draw
  // its quads before the next one uploads.
  void Upload(const std::vector<QuadVertex>& data) {
    glBindVertexArray(vertexArray);
    size_t quads = data.size() / 4;
    // The indices depend just on the number of quads, so they are rebuilt when there are too few.
    // Growing at least twofold keeps that rare: 10 quads make room for 10, and an 11th makes room
    // for 20.
    if (quads > capacity) {
      capacity = std::max(quads, capacity * 2);
      std::vector<uint32_t> pattern;
      pattern.reserve(capacity * 6);
      // Quad 1 starts at vertex 4 and gets 4, 5, 6 and 4, 6, 7: two triangles that share the
      // diagonal from the first corner to the third.
      for (uint32_t q = 0; q < capacity; ++q) {
        uint32_t b = q * 4;
        pattern.insert(pattern.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
      }
      // The index buffer target belongs to the bound vertex array, so the array has to be bound
      // before this.
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(pattern.size() * sizeof(uint32_t)), pattern.data(),
                   GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    // A fresh store each time, so the driver need not wait for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(QuadVertex)),
                 data.data(), GL_STREAM_DRAW);
  }

  void Draw(size_t first, size_t count) const {
    glBindVertexArray(vertexArray);
    // Six 32-bit indices a quad: first 2 and count 3 draw 18 indices from byte 48.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
  }

 private:
  GLuint vertexArray = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  size_t capacity = 0;
};

// The corners go round the quad: the first takes (uv.x, uv.y) and the third, opposite it, takes
// (uv.z, uv.w). Another order would not fit the index pattern.
void AddQuad(std::vector<QuadVertex>& out, const glm::vec3 corners[4], glm::vec4 uv,
             glm::vec4 color) {
  out.push_back({corners[0], {uv.x, uv.y}, color});
  out.push_back({corners[1], {uv.z, uv.y}, color});
  out.push_back({corners[2], {uv.z, uv.w}, color});
  out.push_back({corners[3], {uv.x, uv.w}, color});
}

// Adds a quad to the batch list, joining the last batch when texture and clip match.
void AddToBatches(std::vector<QuadBatch>& batches, GLuint texture, size_t quadIndex,
                  const std::optional<engine::Rect>& clip) {
  // Joining just neighbours keeps the drawing order, which blending depends on. Textures A, A, B,
  // A give three batches: quads 0 and 1, quad 2, and quad 3. The index check keeps a batch one
  // unbroken range of the buffer.
  if (!batches.empty() && batches.back().texture == texture && batches.back().clip == clip &&
      batches.back().first + batches.back().count == quadIndex) {
    ++batches.back().count;
    return;
  }
  batches.push_back({texture, quadIndex, 1, clip});
}

}  // namespace

// What the renderer keeps between calls. The GL objects are optionals because Start makes them,
// once the window is known to be open; quads is made after the programs have linked, so IsReady
// tests for it. The window is held by reference and must outlive this.
struct GlRenderer::State {
  explicit State(SdlWindow& w) : window(w) {}

  SdlWindow& window;
  bool openGlEs = false;
  // A mesh program and where its uniforms are.
  struct MeshShading {
    GlProgram program;
    GLint viewProjection = -1, texture = -1, lightDirection = -1, lightColor = -1, ambient = -1,
          lit = -1;
  };
  // Meshes with a texture, and plain coloured ones (no texture read per pixel).
  std::optional<MeshShading> texturedMesh;
  std::optional<MeshShading> plainMesh;
  // The mesh program in use, with its uniforms set for the current Draw. Null after another
  // program was used, which makes UseMeshProgram set everything again.
  const MeshShading* currentMesh = nullptr;
  std::optional<GlProgram> quadProgram;
  struct {
    GLint matrix, texture;
  } quad{};
  std::optional<GlMeshCache> meshes;
  std::optional<GlTextureCache> textures;
  std::optional<QuadBuffer> quads;
  TextRasterizer text;

  struct TextTexture {
    GlTexture texture;
    uint64_t lastUsed = 0;
  };
  struct TextLayout {
    TextRasterizer::Layout layout;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<std::string, TextTexture> textTextures;
  std::unordered_map<std::string, TextLayout> textLayouts;

  engine::RenderFrame last;
  bool hasLast = false;
  // The last picture is kept, so a frame redraws only the boxes of pixels that changed:
  // in the window's back buffer where presenting copies it out and leaves it as it was
  // (software renderers, where copying a whole picture costs as much as drawing one),
  // else in an offscreen canvas copied into the window for each frame.
  bool backBufferKept = false;
  // The size at which the back buffer was last drawn whole; a window of another size cannot build
  // on that picture.
  glm::ivec2 backBufferSize{0};
  GLuint canvas = 0;
  GLuint canvasColor = 0;
  GLuint canvasDepth = 0;
  glm::ivec2 canvasSize{0};
  // Boxes of the last frame and of the current one, by index into the frame's lists. Draw reads
  // boxes, the damage needs both, and Render swaps them at the end.
  engine::FrameBoxes lastBoxes;
  engine::FrameBoxes boxes;
  // The parts of the screen this frame changes, and the one being redrawn (none: the
  // whole screen).
  std::vector<engine::PixelBox> damage;
  std::optional<engine::PixelBox> redraw;
  uint64_t drawn = 0;
  uint64_t frameCounter = 0;

  // Mesh draws of the frame: instances in one buffer, drawn in runs that share mesh,
  // texture and shading. Opaque runs first; each blended mesh is a run of its own.
  struct MeshRun {
    // Null marks an empty run, which DrawRun skips.
    const GlMeshCache::GpuMesh* gpu = nullptr;
    int subMesh = 0;
    GLuint texture = 0;  // 0: plain colour
    bool lit = true;
    bool mirrored = false;
    // A range of the instances vector, and so of the buffer uploaded from it.
    size_t first = 0;
    size_t count = 0;
  };
  GLuint instanceBuffer = 0;
  std::vector<MeshInstance> instances;
  std::vector<MeshRun> opaqueRuns;
  std::vector<MeshRun> blendedRuns;  // one per blended mesh, in the frame's order

  // Per draw: what is bound, to skip repeated binds.
  GLuint boundArray = 0;
  GLuint boundTexture = 0;
  glm::mat4 viewProjection{1.0f};
  glm::ivec2 size{0};

  bool Start();
  bool BackBufferSurvivesPresent();
  bool PrepareCanvas();
  void ReleaseCanvas();
  void ShowCanvas();
  bool InRedraw(const engine::PixelBox& box) const { return !redraw || box.Overlaps(*redraw); }
  void ApplyScissor(const std::optional<engine::Rect>& clip);
  engine::PixelBox TextBox(const engine::OverlayText& item);
  void Draw(const engine::RenderFrame& frame);
  void DrawOpaque(const engine::RenderFrame& frame);
  void DrawTransparent(const engine::RenderFrame& frame);
  void DrawOverlay(const engine::RenderFrame& frame);
  void UseMeshProgram(const engine::RenderFrame& frame, const MeshShading& shading);
  void PrepareMeshes(const engine::RenderFrame& frame);
  bool MakeRun(const engine::MeshDraw& draw, const engine::PixelBox* box, MeshRun& run);
  void DrawRun(const engine::RenderFrame& frame, const MeshRun& run);
  void BindTexture(GLuint id);
  void DrawBatches(const std::vector<QuadBatch>& batches);
  float SpritePixels(const engine::SpriteDraw& sprite) const;
  const TextRasterizer::Layout& LayOut(const engine::OverlayText& item);
  const GlTexture* LineTexture(const engine::OverlayText& item, const std::string& line);
  // Calls place(texture, corners) for each line of the text where it is drawn.
  template <class Place>
  void PlaceText(const engine::OverlayText& item, Place&& place);
  void AddText(const engine::OverlayText& item, const std::optional<engine::Rect>& clip,
               std::vector<QuadVertex>& vertices, std::vector<QuadBatch>& batches);
  void EndFrame();
  // Logs the first OpenGL error of the run (later ones would repeat every frame).
  void CheckErrors();
  bool errorReported = false;

  // Warming up: each step draws one combination, scissored to nothing.
  size_t warmStep = 0;
  std::vector<GlTexture> warmTextures;
  bool WarmUpStep();
  void WarmQuad(bool depthTested, GLuint texture);
  void WarmMesh(bool blended, GLuint texture);
};

// Reading the error also clears it, so it is read even after the one report was made. Error 1282
// is logged as 0x0502.
void GlRenderer::State::CheckErrors() {
  GLenum error = glGetError();
  if (error == GL_NO_ERROR || errorReported) return;
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", error);
  engine::Log::Error(std::string("[Render] OpenGL error ") + code + " while drawing a frame");
  errorReported = true;
}

// Gives up before quads exists when a program fails, which leaves IsReady false and Render doing
// nothing. The two strings can be null when the driver cannot answer, so they are checked before
// use.
bool GlRenderer::State::Start() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  openGlEs = version && std::strstr(version, "OpenGL ES") != nullptr;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  engine::Log::Info(std::string("[Render] OpenGL ") + (version ? version : "?") + " on " +
                    (renderer ? renderer : "?"));
  auto makeMesh = [&](std::optional<MeshShading>& out, const char* name,
                      std::string_view fragment) {
    GlProgram program(name, MESH_VERTEX_SHADER, fragment, openGlEs);
    if (!program.IsValid()) return false;
    // Built whole and moved in: clang cannot default-construct a nested struct with member
    // initializers before its enclosing class is complete.
    MeshShading shading{std::move(program)};
    // A uniform the program lacks gives -1, and OpenGL ignores values sent to location -1, so
    // UseMeshProgram can treat both mesh programs alike.
    shading.viewProjection = shading.program.Uniform("uViewProjection");
    shading.texture = shading.program.Uniform("uTexture");
    shading.lightDirection = shading.program.Uniform("uLightDirection");
    shading.lightColor = shading.program.Uniform("uLightColor");
    shading.ambient = shading.program.Uniform("uAmbient");
    shading.lit = shading.program.Uniform("uLit");
    out = std::move(shading);
    return true;
  };
  bool meshesReady = makeMesh(texturedMesh, "mesh", MESH_FRAGMENT_SHADER) &&
                     makeMesh(plainMesh, "plain mesh", PLAIN_MESH_FRAGMENT_SHADER);
  quadProgram.emplace("quad", QUAD_VERTEX_SHADER, QUAD_FRAGMENT_SHADER, openGlEs);
  if (!meshesReady || !quadProgram->IsValid()) return false;
  quad = {quadProgram->Uniform("uMatrix"), quadProgram->Uniform("uTexture")};
  meshes.emplace();
  textures.emplace();
  quads.emplace();
  glGenBuffers(1, &instanceBuffer);
  const std::string name = renderer ? renderer : "";
  // These are Mesa's software rasterisers. The present test runs for them alone; with other
  // drivers the canvas is used.
  if (name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos) {
    backBufferKept = BackBufferSurvivesPresent();
  }
  IMG_Init(IMG_INIT_PNG);
  return true;
}

// The shortcut holds while texture binds pass through here. After code that binds textures itself,
// such as an upload, boundTexture has to go back to 0.
void GlRenderer::State::BindTexture(GLuint id) {
  if (id == boundTexture) return;
  glBindTexture(GL_TEXTURE_2D, id);
  boundTexture = id;
}

// Presents two near-black pictures (nothing shows) and checks that the back buffer still
// holds each one afterwards.
bool GlRenderer::State::BackBufferSurvivesPresent() {
  const glm::ivec2 at = window.DrawableSize() / 2;
  // Two rounds with different shades, so that a pixel left from the first cannot pass for a kept
  // one in the second. Shade 2 is cleared as 2/255 and must read back as exactly 2; one mismatch
  // means the canvas is used.
  for (int shade : {1, 2}) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, static_cast<float>(shade) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    window.Present();
    uint8_t pixel[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(at.x, at.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != shade) return false;
  }
  return true;
}

// This also clears up a half-made canvas, as the names are checked one by one. Setting them and
// the size to zero makes PrepareCanvas build a new one.
void GlRenderer::State::ReleaseCanvas() {
  if (canvas) glDeleteFramebuffers(1, &canvas);
  if (canvasColor) glDeleteRenderbuffers(1, &canvasColor);
  if (canvasDepth) glDeleteRenderbuffers(1, &canvasDepth);
  canvas = canvasColor = canvasDepth = 0;
  canvasSize = glm::ivec2(0);
}

// Binds the canvas for drawing, (re)made at the window's size; false when the driver
// cannot make one (then frames are drawn whole, straight into the window).
bool GlRenderer::State::PrepareCanvas() {
  glm::ivec2 want = window.DrawableSize();
  // A window without area has no canvas, which is not worth the warning below.
  if (want.x <= 0 || want.y <= 0) return false;
  // At the same size the canvas is just bound, which keeps the picture that partial redraws build
  // on.
  if (canvas && canvasSize == want) {
    glBindFramebuffer(GL_FRAMEBUFFER, canvas);
    return true;
  }
  ReleaseCanvas();
  glGenFramebuffers(1, &canvas);
  glGenRenderbuffers(1, &canvasColor);
  glGenRenderbuffers(1, &canvasDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, canvasColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, want.x, want.y);
  glBindRenderbuffer(GL_RENDERBUFFER, canvasDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, want.x, want.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, canvas);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, canvasColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, canvasDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // The window's framebuffer is bound again before the canvas goes, so that the frame can be
    // drawn straight into it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ReleaseCanvas();
    engine::Log::Warning("[Render] no offscreen canvas: every frame is drawn whole");
    return false;
  }
  canvasSize = want;
  return true;
}

// Copies the canvas into the window's back buffer (whose old contents are undefined).
void GlRenderer::State::ShowCanvas() {
  // A blit obeys the scissor box, and the last Draw may have left one around its redraw box; then
  // just that part would be copied.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, canvas);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, canvasSize.x, canvasSize.y, 0, 0, canvasSize.x, canvasSize.y,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Scissors to the overlay item's clip (if any) within the box this frame redraws.
void GlRenderer::State::ApplyScissor(const std::optional<engine::Rect>& clip) {
  if (!clip && !redraw) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  GLint x0 = 0, y0 = 0, x1 = size.x, y1 = size.y;
  if (clip) {
    // Widened to whole pixels: x 10.6 with width 20.2 gives 10 to 31, which covers the real right
    // edge at 30.8.
    x0 = static_cast<GLint>(std::floor(clip->x));
    y0 = static_cast<GLint>(std::floor(clip->y));
    x1 = x0 + static_cast<GLint>(std::ceil(clip->width));
    y1 = y0 + static_cast<GLint>(std::ceil(clip->height));
  }
  if (redraw) {
    x0 = std::max(x0, static_cast<GLint>(redraw->x0));
    y0 = std::max(y0, static_cast<GLint>(redraw->y0));
    x1 = std::min(x1, static_cast<GLint>(redraw->x1));
    y1 = std::min(y1, static_cast<GLint>(redraw->y1));
  }
  glEnable(GL_SCISSOR_TEST);
  // OpenGL rejects a negative size. A clip that ends at x 100 and a redraw box that starts at 150
  // give -50, which becomes 0, so nothing is drawn.
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Draws into the bound framebuffer, within the redraw box if one is set. Render may call this
// several times for one frame, so it sets up its state from scratch. The boxes must belong to the
// frame given, since items are left out by them.
void GlRenderer::State::Draw(const engine::RenderFrame& frame) {
  size = window.DrawableSize();
  // Texture uploads, text measuring and warm-up steps may bind things past the trackers, so
  // nothing counts as known here.
  boundArray = 0;
  boundTexture = 0;
  currentMesh = nullptr;
  glViewport(0, 0, size.x, size.y);
  // This comes before the clear, which obeys the scissor box: outside the redraw box the kept
  // picture has to stay.
  ApplyScissor(std::nullopt);
  // Depth is not cleared while depth writes are off.
  glDepthMask(GL_TRUE);
  glActiveTexture(GL_TEXTURE0);
  engine::Color clear = engine::Color::Black();
  if (frame.hasCamera && frame.camera.clear == engine::ClearMode::SolidColor) {
    clear = frame.camera.clearColor;
  }
  // The back buffer holds nothing useful between frames, so even a camera that clears
  // only depth (or nothing) starts from black.
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (frame.hasCamera) {
    // Set before the passes, because the mesh programs, the sprite quads and SpritePixels read it.
    viewProjection = frame.camera.projection * frame.camera.view;
    // Fills the run lists of both mesh passes, so it has to come before them.
    PrepareMeshes(frame);
    DrawOpaque(frame);
    DrawTransparent(frame);
  }
  DrawOverlay(frame);
  glBindVertexArray(0);
}

void GlRenderer::State::UseMeshProgram(const engine::RenderFrame& frame,
                                       const MeshShading& shading) {
  // Draw starts with currentMesh null, so the camera and light are sent again at a program's first
  // use in a Draw, and after a switch. Comparing addresses works because the two programs stay in
  // place after Start.
  if (currentMesh == &shading) return;
  currentMesh = &shading;
  shading.program.Use();
  glUniformMatrix4fv(shading.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1i(shading.texture, 0);
  const engine::LightSetup& l = frame.light;
  glUniform3f(shading.lightDirection, l.direction.x, l.direction.y, l.direction.z);
  // Intensity is folded into the colour: 0.5 at intensity 2 is sent as 1.0. Ambient light is not
  // scaled by it.
  glUniform3f(shading.lightColor, l.color.r * l.intensity, l.color.g * l.intensity,
              l.color.b * l.intensity);
  glUniform3f(shading.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
  // Sprites turn culling off and reset currentMesh, so it comes back on here before the next mesh.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}

// Fills the run from one draw, except for its instance range, which the caller sets. False for a
// draw without mesh or material, or with a sub-mesh that is out of range or has no indices. The
// gpu pointer is set after these checks, so a refused run stays empty. With a null box the mesh is
// used uncut.
bool GlRenderer::State::MakeRun(const engine::MeshDraw& draw, const engine::PixelBox* box,
                                MeshRun& run) {
  if (!draw.mesh || !draw.material) return false;
  std::shared_ptr<const engine::Mesh> mesh = draw.mesh;
  // Round meshes drawn small use a coarser cut: the difference stays under a pixel, and a
  // software renderer spends more on a small mesh's triangles than on its pixels.
  if (box) mesh = engine::Mesh::CutFor(mesh, {box->x1 - box->x0, box->y1 - box->y0});
  const GlMeshCache::GpuMesh& gpu = meshes->Get(mesh);
  if (draw.subMesh < 0 || static_cast<size_t>(draw.subMesh) >= gpu.subMeshes.size()) return false;
  if (gpu.subMeshes[static_cast<size_t>(draw.subMesh)].count == 0) return false;
  // The cache holds its entries in an unordered_map, whose elements do not move when others are
  // added, so the pointer survives later lookups in the same frame.
  run.gpu = &gpu;
  run.subMesh = draw.subMesh;
  const std::string& texture = draw.material->MainTexture();
  run.texture =
      texture.empty()
          ? 0
          : textures->Get(engine::TextureRef::Asset(texture), MESH_TEXTURE_PIXELS, true).Id();
  // A picture that could not be read draws white, as no picture does.
  if (run.texture == textures->White().Id()) run.texture = 0;
  run.lit = !draw.material->Unlit();
  // A negative determinant means an odd number of mirrored axes: scale (-1, 1, 1) gives -1, while
  // (-1, -1, 1) gives 1 and keeps the winding.
  run.mirrored = glm::determinant(glm::mat3(draw.world)) < 0.0f;
  return true;
}

// Turns the frame's mesh draws into runs and uploads their instances together. A run is a range of
// neighbouring instances, so an instance must be pushed in the same step that starts or extends
// its run.
void GlRenderer::State::PrepareMeshes(const engine::RenderFrame& frame) {
  instances.clear();
  opaqueRuns.clear();
  blendedRuns.clear();
  auto instanceOf = [](const engine::MeshDraw& draw) {
    glm::mat3 linear(draw.world);
    // The inverse transpose keeps normals at right angles to the surface under uneven scale:
    // stretching x by 2 multiplies the normal's x by 0.5.
    return MeshInstance{draw.world, glm::transpose(glm::inverse(linear)),
                        Premultiplied(draw.material->GetColor())};
  };
  // Opaque draws may go in any order (the depth test sorts them out), so equal ones are
  // gathered into instanced runs.
  std::vector<std::pair<MeshRun, const engine::MeshDraw*>> opaque;
  opaque.reserve(frame.opaque.size());
  for (size_t i = 0; i < frame.opaque.size(); ++i) {
    // A draw outside the redraw box changes no pixel in it. One without a box is kept, as nothing
    // tells where it shows.
    if (i < boxes.opaque.size() && !InRedraw(boxes.opaque[i])) continue;
    MeshRun run;
    const engine::PixelBox* box = i < boxes.opaque.size() ? &boxes.opaque[i] : nullptr;
    if (MakeRun(frame.opaque[i], box, run)) opaque.emplace_back(run, &frame.opaque[i]);
  }
  auto key = [](const MeshRun& r) {
    // These must be equal for draws to share one instanced call; matrices and colour may differ,
    // as they are stored per instance. The vertex array comes first, so runs of one mesh follow
    // each other and it is bound once.
    return std::make_tuple(r.gpu->vertexArray, r.subMesh, r.texture, r.lit, r.mirrored);
  };
  std::stable_sort(opaque.begin(), opaque.end(),
                   [&](const auto& a, const auto& b) { return key(a.first) < key(b.first); });
  // Sorted keys A, A, B become run A with first 0 and count 2, then run B with first 2 and count
  // 1.
  for (const auto& [run, draw] : opaque) {
    if (!opaqueRuns.empty() && key(opaqueRuns.back()) == key(run)) {
      ++opaqueRuns.back().count;
    } else {
      opaqueRuns.push_back(run);
      opaqueRuns.back().first = instances.size();
      opaqueRuns.back().count = 1;
    }
    instances.push_back(instanceOf(*draw));
  }
  // Blended meshes stay in the frame's order, which their look depends on, so equal ones are not
  // gathered.
  for (size_t i = 0; i < frame.transparent.size(); ++i) {
    const engine::MeshDraw* draw = frame.transparent[i].Mesh();
    if (!draw) continue;
    MeshRun run;
    const engine::PixelBox* box = i < boxes.transparent.size() ? &boxes.transparent[i] : nullptr;
    if ((!box || InRedraw(*box)) && MakeRun(*draw, box, run)) {
      run.first = instances.size();
      run.count = 1;
      instances.push_back(instanceOf(*draw));
    }
    blendedRuns.push_back(run);  // an empty run (no gpu) keeps the count in step
  }
  // Without instances, the runs that may be left are empty ones, and DrawRun skips those.
  if (instances.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
               instances.data(), GL_STREAM_DRAW);
}

void GlRenderer::State::DrawRun(const engine::RenderFrame& frame, const MeshRun& run) {
  if (!run.gpu || run.count == 0) return;
  UseMeshProgram(frame, run.texture ? *texturedMesh : *plainMesh);
  const GlMeshCache::SubMesh& sub = run.gpu->subMeshes[static_cast<size_t>(run.subMesh)];
  if (run.gpu->vertexArray != boundArray) {
    glBindVertexArray(run.gpu->vertexArray);
    boundArray = run.gpu->vertexArray;
  }
  // OpenGL 3.3 and ES 3.0 have no draw call with a base instance, so the run's first instance is
  // reached by moving the attribute pointers. Those belong to the bound vertex array, so the bind
  // above must come first.
  PointInstances(instanceBuffer, run.first);
  // Sent for each run, because lit and unlit runs share a program.
  glUniform1f(currentMesh->lit, run.lit ? 1.0f : 0.0f);
  if (run.texture) BindTexture(run.texture);
  // A mirroring scale turns the winding round.
  glFrontFace(run.mirrored ? GL_CW : GL_CCW);
  glDrawElementsInstanced(GL_TRIANGLES, sub.count, GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(sub.offset), static_cast<GLsizei>(run.count));
}

void GlRenderer::State::DrawOpaque(const engine::RenderFrame& frame) {
  glEnable(GL_DEPTH_TEST);
  // Equal depth passes, so of two surfaces at the same depth the one drawn later shows.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  boundTexture = 0;  // preparing the runs may have uploaded textures
  for (const auto& run : opaqueRuns) DrawRun(frame, run);
}

// Estimates the sprite's longer side in pixels, for the texture lookup, by projecting one corner
// and the ends of two sides. Normalised device space is 2 wide, so a side spanning 0.5 of it in a
// window 1280 pixels wide measures 320.
float GlRenderer::State::SpritePixels(const engine::SpriteDraw& sprite) const {
  glm::mat4 m = viewProjection * sprite.world;
  auto pixel = [&](glm::vec2 local, bool& behind) {
    glm::vec4 c = m * glm::vec4(local, 0.0f, 1.0f);
    // A point at or behind the camera plane has no usable projection, and the caller then gets a
    // fixed 256. The floor on w keeps the division finite until that is checked.
    if (c.w <= 0.0f) behind = true;
    glm::vec2 ndc = glm::vec2(c) / std::max(c.w, 1e-6f);
    return (ndc * 0.5f + 0.5f) * glm::vec2(size);
  };
  bool behind = false;
  glm::vec2 p0 = pixel({0, 0}, behind);
  glm::vec2 p1 = pixel({sprite.size.x, 0}, behind);
  glm::vec2 p2 = pixel({0, sprite.size.y}, behind);
  if (behind) return 256.0f;
  return std::max(glm::length(p1 - p0), glm::length(p2 - p0));
}

void GlRenderer::State::DrawBatches(const std::vector<QuadBatch>& batches) {
  for (const auto& batch : batches) {
    // An empty clip shows nothing, so the bind and the draw are saved.
    if (batch.clip && (batch.clip->width <= 0.0f || batch.clip->height <= 0.0f)) continue;
    ApplyScissor(batch.clip);
    BindTexture(batch.texture);
    quads->Draw(batch.first, batch.count);
  }
  // Back to the redraw box alone, so that an overlay clip does not cut what is drawn next.
  ApplyScissor(std::nullopt);
  boundArray = 0;
}

// Goes over the sorted list twice: first to build the sprite quads and find their textures, then
// to draw. In the second pass sprites gather in batches until a mesh comes up, and are drawn
// before it, so that sprites and meshes blend in the frame's order.
void GlRenderer::State::DrawTransparent(const engine::RenderFrame& frame) {
  if (frame.transparent.empty()) return;
  // All sprite quads go up in one buffer; the draws then follow the sorted order, with
  // neighbouring sprites of one texture drawn together.
  std::vector<QuadVertex> vertices;
  std::vector<GLuint> spriteTextures;
  // Both loops must use this same test. spriteIndex counts the sprites that pass it in the second
  // loop and points into the textures and quads stored by the first.
  auto seen = [&](size_t i) {
    return i >= boxes.transparent.size() || InRedraw(boxes.transparent[i]);
  };
  for (size_t i = 0; i < frame.transparent.size(); ++i) {
    const engine::SpriteDraw* s = frame.transparent[i].Sprite();
    if (!s || !seen(i)) continue;
    // The pivot is a fraction of the size and becomes the local origin: size 2 x 4 with pivot
    // (0.5, 0) spans x from -1 to 1 and y from 0 to 4.
    glm::vec2 lo = -s->pivot * s->size;
    glm::vec2 hi = lo + s->size;
    glm::vec3 corners[4];
    const glm::vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    for (int k = 0; k < 4; ++k) corners[k] = glm::vec3(s->world * glm::vec4(local[k], 0.0f, 1.0f));
    // Flipping swaps the texture coordinates and leaves the corners alone, so the sprite keeps its
    // place around the pivot.
    glm::vec4 uv(s->flipX ? 1.0f : 0.0f, s->flipY ? 1.0f : 0.0f, s->flipX ? 0.0f : 1.0f,
                 s->flipY ? 0.0f : 1.0f);
    AddQuad(vertices, corners, uv, Premultiplied(s->color));
    spriteTextures.push_back(textures->Get(s->texture, SpritePixels(*s)).Id());
  }
  if (!vertices.empty()) quads->Upload(vertices);
  // Uploads above bind textures and the quad array behind the trackers' backs.
  boundArray = 0;
  boundTexture = 0;

  glEnable(GL_DEPTH_TEST);
  // Opaque meshes in front still hide blended items through the depth test, but blended items
  // write no depth, so one cannot block another that is drawn later.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  bool quadProgramInUse = false;
  std::vector<QuadBatch> batches;
  size_t spriteIndex = 0;
  size_t meshIndex = 0;
  auto flushSprites = [&] {
    if (batches.empty()) return;
    if (!quadProgramInUse) {
      quadProgram->Use();
      glUniformMatrix4fv(quad.matrix, 1, GL_FALSE, glm::value_ptr(viewProjection));
      glUniform1i(quad.texture, 0);
      glDisable(GL_CULL_FACE);
      quadProgramInUse = true;
      // The mesh program and its culling are no longer set, so the next mesh run has to set them
      // up again.
      currentMesh = nullptr;
    }
    DrawBatches(batches);
    batches.clear();
  };
  for (size_t i = 0; i < frame.transparent.size(); ++i) {
    if (frame.transparent[i].Sprite()) {
      if (!seen(i)) continue;
      AddToBatches(batches, spriteTextures[spriteIndex], spriteIndex, std::nullopt);
      ++spriteIndex;
      continue;
    }
    flushSprites();
    quadProgramInUse = false;
    // The index moves on for empty runs too, which is why PrepareMeshes stores one for a mesh it
    // leaves out.
    DrawRun(frame, blendedRuns[meshIndex++]);
  }
  flushSprites();
  glDepthMask(GL_TRUE);
}

const TextRasterizer::Layout& GlRenderer::State::LayOut(const engine::OverlayText& item) {
  float wrap = item.wrap ? item.rect.width : 0.0f;
  // The separator keeps the fields apart, so that a font name ending in digits cannot run into the
  // size. Without wrapping the width in the key is 0, so a text keeps its layout when its
  // rectangle changes.
  std::string key = item.font + '\x1f' + std::to_string(item.size) + '\x1f' + std::to_string(wrap) +
                    '\x1f' + item.text.str();
  auto it = textLayouts.find(key);
  if (it == textLayouts.end()) {
    it = textLayouts.emplace(key, TextLayout{text.LayOut(item.font, item.size, item.text, wrap), 0})
             .first;
  }
  // Marks the layout as used, which saves it from the next sweep. The reference returned stays
  // valid until a sweep removes the entry, since adding others does not move it.
  it->second.lastUsed = frameCounter;
  return it->second.layout;
}

const GlTexture* GlRenderer::State::LineTexture(const engine::OverlayText& item,
                                                const std::string& line) {
  // Sizes are rounded for the key, so 23.6 and 24.4 share the texture stored under 24. Colour is
  // left out because it comes from the quad's vertices, so one texture serves a line in different
  // colours.
  std::string key = item.font + '\x1f' + std::to_string(std::lround(item.size)) + '\x1f' + line;
  auto it = textTextures.find(key);
  if (it == textTextures.end()) {
    // The result is stored even if it is not valid, so a line that gives no texture is not
    // rendered again for each frame.
    SurfacePtr surface = text.RenderLine(item.font, item.size, line);
    it = textTextures.emplace(key, TextTexture{GlTexture::FromSurface(surface.get(), false), 0})
             .first;
  }
  it->second.lastUsed = frameCounter;
  return it->second.texture.IsValid() ? &it->second.texture : nullptr;
}

template <class Place>
void GlRenderer::State::PlaceText(const engine::OverlayText& item, Place&& place) {
  if (item.text.empty() || item.size <= 0.0f || !text.IsReady()) return;
  const TextRasterizer::Layout& layout = LayOut(item);
  const engine::Rect& r = item.rect;
  float blockHeight = layout.size.y;
  float top = r.y + r.height;
  if (item.verticalAlign == engine::TextVerticalAlign::Middle) {
    // y runs upwards and top is the block's upper edge. In a rectangle from y 100 with height 60,
    // a block 40 high gets top 150 and spans 110 to 150.
    top = r.y + (r.height + blockHeight) * 0.5f;
  } else if (item.verticalAlign == engine::TextVerticalAlign::Bottom) {
    top = r.y + blockHeight;
  }
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const GlTexture* texture = LineTexture(item, layout.lines[i]);
    if (!texture) continue;
    glm::vec2 s(texture->Size());
    float x = r.x;
    if (item.align == engine::TextAlign::Center) x = r.x + (r.width - s.x) * 0.5f;
    if (item.align == engine::TextAlign::Right) x = r.x + r.width - s.x;
    // Whole pixels keep the glyphs sharp.
    x = std::round(x);
    // Rounded from the exact position of the line, so that rounding errors do not add up down the
    // block.
    float lineTop = std::round(top - static_cast<float>(i) * layout.lineHeight);
    const glm::vec3 corners[4] = {
        {x, lineTop - s.y, 0}, {x + s.x, lineTop - s.y, 0}, {x + s.x, lineTop, 0}, {x, lineTop, 0}};
    place(*texture, corners);
  }
}

// Uses the same placement as AddText, so the damage box and the drawn lines agree. Corners 0 and 2
// are the lower left and upper right ones. Render reaches this before it draws, so the line
// textures may be made here.
engine::PixelBox GlRenderer::State::TextBox(const engine::OverlayText& item) {
  engine::PixelBox box;
  PlaceText(item, [&](const GlTexture&, const glm::vec3(&c)[4]) {
    box = box.Union({c[0].x, c[0].y, c[2].x, c[2].y});
  });
  return box;
}

void GlRenderer::State::AddText(const engine::OverlayText& item,
                                const std::optional<engine::Rect>& clip,
                                std::vector<QuadVertex>& vertices,
                                std::vector<QuadBatch>& batches) {
  glm::vec4 color = Premultiplied(item.color);
  PlaceText(item, [&](const GlTexture& texture, const glm::vec3(&corners)[4]) {
    // Must come before AddQuad, while the vertex count divided by 4 is still the index of the quad
    // to be added.
    AddToBatches(batches, texture.Id(), vertices.size() / 4, clip);
    AddQuad(vertices, corners, {0, 0, 1, 1}, color);
  });
}

// Collects the quads and text lines in list order, in pixels with y upwards, and draws them from
// one upload with the depth test off, so that later items cover earlier ones and the scene.
void GlRenderer::State::DrawOverlay(const engine::RenderFrame& frame) {
  if (frame.overlay.empty()) return;
  std::vector<QuadVertex> vertices;
  std::vector<QuadBatch> batches;
  for (size_t i = 0; i < frame.overlay.size(); ++i) {
    const engine::OverlayItem& item = frame.overlay[i];
    if (i < boxes.overlay.size() && !InRedraw(boxes.overlay[i])) continue;
    if (const auto* q = item.Quad()) {
      const engine::Rect& r = q->rect;
      // The size asked for is that of the whole picture: a rectangle 100 pixels wide that shows
      // half of its width (a span of 0.5) needs it 200 wide. The absolute value allows for flipped
      // coordinates, and the floor avoids a division by zero.
      glm::vec2 uvSpan =
          glm::max(glm::abs(glm::vec2(q->uv.z - q->uv.x, q->uv.w - q->uv.y)), glm::vec2(1e-3f));
      float drawnSize = std::max(r.width / uvSpan.x, r.height / uvSpan.y);
      GLuint texture = textures->Get(q->texture, drawnSize).Id();
      glm::vec2 pivot(r.x + q->pivot.x * r.width, r.y + q->pivot.y * r.height);
      float a = glm::radians(q->rotation);
      // glm takes the values column by column, so this turns anticlockwise with y upwards: 90
      // degrees takes (1, 0) to (0, 1).
      glm::mat2 rotate(std::cos(a), std::sin(a), -std::sin(a), std::cos(a));
      const glm::vec2 local[4] = {
          {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
      glm::vec3 corners[4];
      for (int k = 0; k < 4; ++k) corners[k] = glm::vec3(pivot + rotate * (local[k] - pivot), 0.0f);
      AddToBatches(batches, texture, vertices.size() / 4, item.clip);
      AddQuad(vertices, corners, q->uv, Premultiplied(q->color));
    } else if (const auto* t = item.Text()) {
      AddText(*t, item.clip, vertices, batches);
    }
  }
  if (vertices.empty()) return;
  quads->Upload(vertices);
  // The upload bound the quad array, and the texture lookups may have bound textures, both past
  // the trackers.
  boundArray = 0;
  boundTexture = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  quadProgram->Use();
  currentMesh = nullptr;
  // Puts pixel (0, 0) at the lower left corner, as the scissor box has it, so clips and quads use
  // the same coordinates.
  glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y));
  glUniformMatrix4fv(quad.matrix, 1, GL_FALSE, glm::value_ptr(pixels));
  glUniform1i(quad.texture, 0);
  DrawBatches(batches);
}

// Runs after a frame was presented, so frames that Render skips do not age the stored text.
void GlRenderer::State::EndFrame() {
  ++frameCounter;
  meshes->EndFrame();
  textures->EndFrame();
  if (frameCounter % SWEEP_EVERY != 0) return;
  auto stale = [&](const auto& item) {
    return frameCounter - item.second.lastUsed > KEEP_TEXT_FRAMES;
  };
  std::erase_if(textTextures, stale);
  std::erase_if(textLayouts, stale);
}

namespace {

// How a warm-up step draws: the pass's states, and the texture (an index into the warm
// textures; -1 for none).
enum class WarmPass { Overlay, Sprite, OpaqueMesh, BlendedMesh };
struct WarmStep {
  WarmPass pass;
  int texture;
};

// The textures differ in what drivers build variants for: mipmapped pictures and plain
// text lines, each with sides of a power of two or not.
struct WarmTexture {
  int width, height;
  bool mipmaps;
};
// Sides of at most 4, because WarmUpStep fills these textures from one block of 4 x 4 pixels; a
// larger entry needs a larger block.
constexpr WarmTexture WARM_TEXTURES[] = {{4, 4, true}, {4, 3, true},  {3, 4, true},
                                         {3, 3, true}, {3, 3, false}, {4, 4, false}};
// Has to equal the number of mipmapped entries at the front of the table, as the mesh steps take
// their textures from those.
constexpr int PICTURES = 4;  // the first ones: mipmapped

// In the order screens tend to need them: the overlay first (a loading screen), then
// sprites and meshes.
std::vector<WarmStep> WarmSteps() {
  std::vector<WarmStep> steps;
  for (int t = 0; t < static_cast<int>(std::size(WARM_TEXTURES)); ++t) {
    steps.push_back({WarmPass::Overlay, t});
  }
  for (int t = 0; t < static_cast<int>(std::size(WARM_TEXTURES)); ++t) {
    steps.push_back({WarmPass::Sprite, t});
  }
  for (WarmPass pass : {WarmPass::OpaqueMesh, WarmPass::BlendedMesh}) {
    // Index -1 is the plain mesh without a texture, so a mesh pass has 5 steps. With 6 overlay and
    // 6 sprite steps the list has 22.
    for (int t = -1; t < PICTURES; ++t) steps.push_back({pass, t});
  }
  return steps;
}

}  // namespace

// Repeats the states of DrawOverlay or, with depthTested, those of the sprites in DrawTransparent.
// A state changed there has to change here too, or the warm-up prepares a combination that frames
// do not use. The binds go past the trackers, which Draw resets.
void GlRenderer::State::WarmQuad(bool depthTested, GLuint texture) {
  std::vector<QuadVertex> vertices;
  const glm::vec3 corners[4] = {
      {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  AddQuad(vertices, corners, {0, 0, 1, 1}, glm::vec4(0.0f));
  quads->Upload(vertices);
  if (depthTested) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  quadProgram->Use();
  const glm::mat4 identity(1.0f);
  glUniformMatrix4fv(quad.matrix, 1, GL_FALSE, glm::value_ptr(identity));
  glUniform1i(quad.texture, 0);
  glBindTexture(GL_TEXTURE_2D, texture);
  quads->Draw(0, 1);
}

// Does the same for the mesh passes with one cube. Texture 0 picks the plain program, the choice
// DrawRun makes for its runs.
void GlRenderer::State::WarmMesh(bool blended, GLuint texture) {
  const MeshShading& shading = texture ? *texturedMesh : *plainMesh;
  const GlMeshCache::GpuMesh& gpu = meshes->Get(engine::Mesh::BuiltIn("Cube"));
  if (gpu.subMeshes.empty()) return;
  const MeshInstance instance{glm::mat4(1.0f), glm::mat3(1.0f), glm::vec4(0.0f)};
  // This replaces what the instance buffer held, which is fine between frames: PrepareMeshes fills
  // it again before mesh runs are drawn.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(instance), &instance, GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(blended ? GL_FALSE : GL_TRUE);
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  shading.program.Use();
  const glm::mat4 identity(1.0f);
  glUniformMatrix4fv(shading.viewProjection, 1, GL_FALSE, glm::value_ptr(identity));
  glUniform1i(shading.texture, 0);
  glUniform1f(shading.lit, 1.0f);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glBindVertexArray(gpu.vertexArray);
  PointInstances(instanceBuffer, 0);
  if (texture) glBindTexture(GL_TEXTURE_2D, texture);
  const GlMeshCache::SubMesh& sub = gpu.subMeshes.front();
  glDrawElementsInstanced(GL_TRIANGLES, sub.count, GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(sub.offset), 1);
}

// Does one step a call, so that a caller can spread the work over time. True while steps remain;
// false from the last step on, and when the renderer did not start.
bool GlRenderer::State::WarmUpStep() {
  static const std::vector<WarmStep> STEPS = WarmSteps();
  if (!quads || warmStep >= STEPS.size()) return false;
  // Into what frames are drawn into (its formats are part of what the driver builds),
  // with every pixel scissored away.
  glBindFramebuffer(GL_FRAMEBUFFER, !backBufferKept && canvas ? canvas : 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 0, 0);
  glActiveTexture(GL_TEXTURE0);
  // Made at the first step, shared by the later ones and freed after the last. Their pixels are
  // all zero.
  if (warmTextures.empty()) {
    const uint8_t pixels[4 * 4 * 4] = {};
    for (const WarmTexture& t : WARM_TEXTURES) {
      warmTextures.push_back(GlTexture::FromRgba(t.width, t.height, pixels, t.mipmaps));
    }
  }
  const WarmStep& step = STEPS[warmStep++];
  const GLuint texture =
      step.texture < 0 ? 0 : warmTextures[static_cast<size_t>(step.texture)].Id();
  switch (step.pass) {
    case WarmPass::Overlay:
      WarmQuad(false, texture);
      break;
    case WarmPass::Sprite:
      WarmQuad(true, texture);
      break;
    case WarmPass::OpaqueMesh:
      WarmMesh(false, texture);
      break;
    case WarmPass::BlendedMesh:
      WarmMesh(true, texture);
      break;
  }
  // Undoes the empty scissor box and the binds, so that what is drawn next is not cut away. Render
  // binds the canvas again through PrepareCanvas.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  CheckErrors();
  if (warmStep < STEPS.size()) return true;
  warmTextures.clear();
  return false;
}

// A failure is logged and leaves the object not ready: Render then returns at once and
// SaveScreenshot fails.
GlRenderer::GlRenderer(SdlWindow& window) : state(std::make_unique<State>(window)) {
  if (!window.IsOpen()) {
    engine::Log::Error("[Render] no window to draw in");
    return;
  }
  if (!state->Start()) engine::Log::Error("[Render] the renderer could not start");
}

// The other GL objects go with the state after this body, so the window and its context must still
// exist. Start makes quads before it calls IMG_Init, so their presence tells whether IMG_Quit is
// due.
GlRenderer::~GlRenderer() {
  if (state->instanceBuffer) glDeleteBuffers(1, &state->instanceBuffer);
  state->ReleaseCanvas();
  if (state->quads) IMG_Quit();
}

bool GlRenderer::IsReady() const {
  return state->quads.has_value();
}

void GlRenderer::Render(const engine::RenderFrame& frame) {
  if (!IsReady()) return;
  State& s = *state;
  // Asked before the comparison, so that a window that lost its picture gets it again even if the
  // frame is unchanged.
  const bool exposed = s.window.TakeExposed();
  if (s.hasLast && !exposed && frame == s.last) return;
  engine::ComputeFrameBoxes(
      frame, [&](const engine::OverlayText& t) { return s.TextBox(t); }, s.boxes);
  const glm::ivec2 drawable = s.window.DrawableSize();
  const bool canvasReady = !s.backBufferKept && s.PrepareCanvas();
  const glm::ivec2 keptSize = s.backBufferKept ? s.backBufferSize : s.canvasSize;
  // A partial redraw builds on the last picture, so one must exist at the window's present size,
  // and the new frame must be laid out for that size. Otherwise the frame is drawn whole.
  const bool kept = (s.backBufferKept || canvasReady) && s.hasLast && keptSize == drawable &&
                    frame.size == drawable;
  // Drawn whole, or only in the boxes it changes (none when the change shows nowhere).
  bool whole = true;
  s.damage.clear();
  if (kept) {
    engine::FrameDamage(s.last, s.lastBoxes, frame, s.boxes, s.damage);
    const engine::PixelBox screen{0, 0, static_cast<float>(drawable.x),
                                  static_cast<float>(drawable.y)};
    // One box that covers the screen is drawn as a whole frame, without a scissor box.
    whole = s.damage.size() == 1 && s.damage[0] == screen;
  }
  const bool changed = whole || !s.damage.empty();
  // A partial redraw requires the kept size to match already, so just a whole one has to record
  // it.
  if (whole) s.backBufferSize = drawable;
  if (whole) {
    s.Draw(frame);
  } else {
    // Each box takes a pass of its own over the frame, held to the box by the scissor and
    // InRedraw; two boxes mean two passes.
    for (const engine::PixelBox& box : s.damage) {
      s.redraw = box;
      s.Draw(frame);
    }
    // Left set, the box would cut the Draw that ReadPixels may run later.
    s.redraw.reset();
  }
  // Stored even if no pixel changed, so that the next frame is compared with the newest one.
  s.last = frame;
  s.hasLast = true;
  std::swap(s.lastBoxes, s.boxes);
  // A change no pixel shows needs nothing on screen, unless the window lost its picture.
  if (!changed && !exposed) return;
  if (canvasReady) s.ShowCanvas();
  s.CheckErrors();
  s.window.Present();
  ++s.drawn;
  s.EndFrame();
}

// Returns the last frame as RGBA rows from the bottom, or nothing before the first frame. The
// canvas size is compared before PrepareCanvas is called, since that would replace a canvas of
// another size with an empty one.
std::vector<uint8_t> GlRenderer::ReadPixels() {
  std::vector<uint8_t> pixels;
  if (!IsReady() || !state->hasLast) return pixels;
  // The canvas holds the last frame; without one, the frame is drawn again.
  const bool canvasReady = !state->backBufferKept && state->canvas &&
                           state->canvasSize == state->window.DrawableSize() &&
                           state->PrepareCanvas();
  // A kept back buffer holds it too.
  const bool backBufferReady =
      state->backBufferKept && state->backBufferSize == state->window.DrawableSize();
  if (!canvasReady && !backBufferReady) {
    std::swap(state->boxes, state->lastBoxes);  // the boxes the last frame was drawn with
    state->Draw(state->last);
    std::swap(state->boxes, state->lastBoxes);
  }
  if (backBufferReady) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    state->size = state->backBufferSize;
  }
  glm::ivec2 size = canvasReady ? state->canvasSize : state->size;
  pixels.resize(static_cast<size_t>(size.x) * size.y * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(canvasReady ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (canvasReady) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // SaveScreenshot takes the picture's size from here after the call, whichever source was read.
  state->size = size;
  // Blending can leave alpha below 1 in the framebuffer. The picture is meant to be opaque, so the
  // fourth byte of each pixel becomes 255.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

bool GlRenderer::SaveScreenshot(const std::string& pngPath) {
  if (!IsReady() || !state->hasLast) {
    engine::Log::Error("[Render] SaveScreenshot: nothing drawn yet; \"" + pngPath +
                       "\" not written");
    return false;
  }
  std::vector<uint8_t> pixels = ReadPixels();
  glm::ivec2 size = state->size;
  // The picture's rows run from the bottom; PNG rows run from the top.
  std::vector<uint8_t> flipped(pixels.size());
  size_t row = static_cast<size_t>(size.x) * 4;
  for (int y = 0; y < size.y; ++y) {
    // In a picture 720 rows high, row 0 goes to row 719.
    std::memcpy(&flipped[static_cast<size_t>(size.y - 1 - y) * row], &pixels[y * row], row);
  }
  // The surface uses the memory of flipped without copying it, so flipped has to live until the
  // PNG is written.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
      flipped.data(), size.x, size.y, 32, static_cast<int>(row), SDL_PIXELFORMAT_RGBA32));
  if (!surface || IMG_SavePNG(surface.get(), pngPath.c_str()) != 0) {
    engine::Log::Error("[Render] SaveScreenshot: cannot write \"" + pngPath +
                       "\": " + SDL_GetError());
    return false;
  }
  engine::Log::Info("[Render] screenshot written to " + pngPath);
  return true;
}

glm::ivec2 GlRenderer::DrawableSize() const {
  return state->window.DrawableSize();
}

glm::vec2 GlRenderer::MeasureText(const std::string& font, float size, const std::string& text,
                                  float wrapWidth) {
  // The same rasteriser lays out drawn text, so measured and drawn sizes agree. The stored layouts
  // are not used here, so repeated calls do the work again.
  return state->text.LayOut(font, size, text, wrapWidth).size;
}

// Counts presented frames, including a picture shown again because the window had lost it.
uint64_t GlRenderer::FramesDrawn() const {
  return state->drawn;
}

bool GlRenderer::WarmUpStep() {
  return state->WarmUpStep();
}

}  // namespace platform
