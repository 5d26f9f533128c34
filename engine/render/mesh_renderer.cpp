/*
 * Ties mesh renderers to their scene name, world-space box and saved fields.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/component_registry.h"
#include "engine/render/render_fields.h"

namespace engine {

namespace {
const RegisterComponent<MeshRenderer> REGISTER{"MeshRenderer"};
}

Bounds MeshRenderer::Bounds() const {
  // Without a mesh the box shrinks to a point at the object's position.
  if (!mesh) return engine::Bounds(GetTransform().Position(), glm::vec3(0.0f));
  return TransformBounds(GetTransform().LocalToWorld(), mesh->LocalBounds());
}

void MeshRenderer::Fields(FieldIO& io) {
  io("mesh", mesh);
  Renderer::Fields(io);
}

}  // namespace engine
