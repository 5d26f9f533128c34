/*
 * Turns the world into the draw lists of one frame. BuildRenderFrame resets the frame, takes the
 * view and light, then walks the world's renderers once; a Builder drops those outside the frustum
 * and appends the rest to the opaque or the transparent list. SortBlendedDraws then orders the
 * transparent list, while the opaque one stays as gathered. The drawable size has to reach Screen
 * before the camera gives its view, because cameras take their aspect from it.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world.h"

namespace engine {

namespace {

struct Builder {
  RenderFrame& frame;
  glm::mat4 view;
  Frustum frustum;

  // View-space z with its sign kept. The sort draws larger values first, so this relies on a view
  // whose z grows with distance.
  float Depth(const glm::vec3& world) const { return (view * glm::vec4(world, 1.0f)).z; }

  void AddMesh(MeshRenderer& renderer) {
    const auto& mesh = renderer.Mesh();
    if (!mesh || mesh->VertexCount() == 0) return;
    Bounds bounds = renderer.Bounds();
    if (!frustum.Sees(bounds)) return;
    const glm::mat4& world = renderer.GetTransform().LocalToWorld();
    const auto& slots = renderer.SharedMaterials();
    for (size_t i = 0; i < mesh->SubMeshCount(); ++i) {
      // With no slots at all, each submesh gets the default material. Once there are slots, a null
      // or absent one hides its submesh: 3 submeshes with 2 slots draw only the first two.
      std::shared_ptr<const Material> material =
          slots.empty() ? Material::Default() : (i < slots.size() ? slots[i] : nullptr);
      if (!material) continue;
      MeshDraw draw{mesh, static_cast<int>(i), material, material->Version(), world};
      if (material->Transparent()) {
        // Submeshes of one renderer share the depth of its bounds centre, so they tie in the sort
        // and keep submesh order.
        frame.transparent.push_back({std::move(draw), renderer.SortingOrder, Depth(bounds.center)});
      } else {
        frame.opaque.push_back(std::move(draw));
      }
    }
  }

  void AddSprite(SpriteRenderer& renderer) {
    const auto& sprite = renderer.Sprite();
    if (!sprite) return;
    if (!frustum.Sees(renderer.Bounds())) return;
    SpriteDraw draw;
    draw.texture = renderer.Picture();
    draw.size = sprite->WorldSize();
    draw.pivot = sprite->pivot;
    draw.world = renderer.GetTransform().LocalToWorld();
    Color tint = renderer.GetColor();
    if (auto material = renderer.SharedMaterial()) {
      Color m = material->GetColor();
      // Channels multiply, so a half-transparent sprite (0.5) with a half-transparent material
      // (0.5) draws at alpha 0.25.
      tint = Color(tint.r * m.r, tint.g * m.g, tint.b * m.b, tint.a * m.a);
    }
    draw.color = tint;
    draw.flipX = renderer.FlipX;
    draw.flipY = renderer.FlipY;
    // Sprites are blended whatever their material says. Their depth is taken at the object's
    // position, not at the bounds centre as for meshes.
    frame.transparent.push_back(
        {std::move(draw), renderer.SortingOrder, Depth(renderer.GetTransform().Position())});
  }
};

}  // namespace

void BuildRenderFrame(const World& world, glm::ivec2 drawableSize, RenderFrame& frame) {
  Screen::SetSize(drawableSize);
  frame.size = drawableSize;
  frame.opaque.clear();
  frame.transparent.clear();
  frame.overlay.clear();
  // Back to defaults first, so that a frame without a camera carries no view or light from the
  // frame before.
  frame.camera = CameraView();
  frame.light = LightSetup();
  Camera* camera = Camera::Main(world);
  frame.hasCamera = camera != nullptr;
  if (!camera) return;
  frame.camera = camera->View();
  frame.light = Light::Setup(Light::Find(world));

  // Projection times view maps world space to clip space, which lets the frustum test world bounds
  // directly.
  Builder builder{frame, frame.camera.view, Frustum(frame.camera.projection * frame.camera.view)};
  world.ForEachOfType<Renderer>([&](Renderer* renderer) {
    if (!renderer->Enabled()) return;
    // Such a renderer only throws a shadow, and there are no shadows.
    if (renderer->CastShadows == ShadowCasting::ShadowsOnly) return;
    // The kind is what makes the static casts valid. Anything that is not a mesh is taken for a
    // sprite, so a new Kind needs its own branch here.
    if (renderer->GetKind() == Renderer::Kind::Mesh) {
      builder.AddMesh(static_cast<MeshRenderer&>(*renderer));
    } else {
      builder.AddSprite(static_cast<SpriteRenderer&>(*renderer));
    }
  });
  SortBlendedDraws(frame);
}

void SortBlendedDraws(RenderFrame& frame) {
  // A stable sort without a fresh buffer each frame: sort keys that end in the draw's
  // position, then move the draws into reused storage in that order.
  struct Key {
    int sortingOrder;
    float depth;
    uint32_t index;
  };
  // Both buffers keep their capacity between calls, one pair for each thread.
  thread_local std::vector<Key> keys;
  thread_local std::vector<TransparentDraw> sorted;
  auto& draws = frame.transparent;
  keys.clear();
  for (size_t i = 0; i < draws.size(); ++i) {
    // A NaN depth would break the ordering the sort relies on.
    const float depth = std::isnan(draws[i].depth) ? 0.0f : draws[i].depth;
    keys.push_back({draws[i].sortingOrder, depth, static_cast<uint32_t>(i)});
  }
  // For example, (order 1, depth 5), (0, 2), (0, 9) becomes (0, 9), (0, 2), (1, 5).
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.index < b.index;
  });
  sorted.clear();
  // Each index occurs in exactly one key, so no draw is moved from twice.
  for (const Key& key : keys) sorted.push_back(std::move(draws[key.index]));
  draws.swap(sorted);
  // After the swap this holds the moved-from draws; clearing drops them but keeps the storage for
  // the next call.
  sorted.clear();
}

RenderFrame BuildRenderFrame(const World& world, glm::ivec2 drawableSize) {
  RenderFrame frame;
  BuildRenderFrame(world, drawableSize, frame);
  return frame;
}

}  // namespace engine
