#pragma once
// Meshes uploaded to the GPU: one vertex array per mesh (positions, normals and texture
// coordinates interleaved) with all sub-meshes in one index buffer. A mesh's buffers are
// released once the mesh itself is gone.
//
// The vertex arrays also carry the per-instance attributes (model matrix, normal matrix,
// colour; see MeshInstance), read from a buffer the renderer fills each frame and points
// them at with PointInstances.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/mesh.h"
#include "platform/sdl/gl.h"

namespace platform {

// What each drawn copy of a mesh brings along, as the mesh shader reads it.
struct MeshInstance {
  glm::mat4 model;
  glm::mat3 normalMatrix;
  glm::vec4 color;  // premultiplied
};

// Points the instance attributes of the bound vertex array at `buffer`, starting with
// instance `first`.
void PointInstances(GLuint buffer, size_t first);

class GlMeshCache {
 public:
  struct SubMesh {
    size_t offset = 0;  // in bytes, into the index buffer
    GLsizei count = 0;
  };
  struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    std::vector<SubMesh> subMeshes;
    std::weak_ptr<const engine::Mesh> source;
  };

  GlMeshCache() = default;
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  const GpuMesh& Get(const std::shared_ptr<const engine::Mesh>& mesh);
  // Releases the buffers of meshes that no longer exist.
  void EndFrame();
  size_t Count() const { return meshes.size(); }

 private:
  static void Release(const GpuMesh& mesh);
  std::unordered_map<uint64_t, GpuMesh> meshes;
};

}  // namespace platform
