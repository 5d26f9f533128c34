#pragma once
// Draws a mesh with one material per sub-mesh: sub-mesh i uses material slot i. Slots
// beyond the sub-meshes are ignored; sub-meshes without a slot are not drawn. A renderer
// with no materials at all draws every sub-mesh with the default white material.
//
// Scene fields: "mesh" ("Cube", "Sphere", ... or a mesh file), "materials" (list), and
// the common renderer fields (see Renderer).

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() : Renderer(Kind::Mesh) {}

  const std::shared_ptr<const engine::Mesh>& Mesh() const { return mesh; }
  void SetMesh(std::shared_ptr<const engine::Mesh> value) { mesh = std::move(value); }

  engine::Bounds Bounds() const override;
  void Fields(FieldIO& io) override;

 private:
  std::shared_ptr<const engine::Mesh> mesh;
};

}  // namespace engine
