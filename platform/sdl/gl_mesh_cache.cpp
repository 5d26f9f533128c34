/*
 * Uploads a mesh's geometry to OpenGL on first request and describes per-instance data to the
 * bound vertex array. Get builds the buffers and keeps them under the mesh's Id, and EndFrame
 * frees those whose mesh has expired. PointInstances has to run between binding a vertex array and
 * drawing, because Get enables the instance attributes without giving them a buffer.
 */
#include "platform/sdl/gl_mesh_cache.h"

#include <cstddef>

namespace platform {

namespace {
// Eight floats make 32 bytes: position at byte 0, normal at 12, texture coordinates at 24.
constexpr GLsizei STRIDE = 8 * sizeof(float);

void* ByteOffset(size_t bytes) {
  return reinterpret_cast<void*>(bytes);
}

constexpr GLuint MODEL_LOCATION = 3;   // four columns: 3 to 6
constexpr GLuint NORMAL_LOCATION = 7;  // three columns: 7 to 9
constexpr GLuint COLOR_LOCATION = 10;
constexpr GLuint LAST_INSTANCE_LOCATION = 10;
}  // namespace

// Instanced draws in OpenGL 3.3 and ES 3.0 cannot start at a chosen instance, so the start goes
// into the attribute offsets. With glm's default packing an instance takes 116 bytes, and `first`
// = 2 starts at byte 232.
void PointInstances(GLuint buffer, size_t first) {
  constexpr GLsizei STRIDE_INSTANCE = sizeof(MeshInstance);
  const size_t base = first * sizeof(MeshInstance);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(MODEL_LOCATION + c, 4, GL_FLOAT, GL_FALSE, STRIDE_INSTANCE,
                          ByteOffset(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(
        NORMAL_LOCATION + c, 3, GL_FLOAT, GL_FALSE, STRIDE_INSTANCE,
        ByteOffset(base + offsetof(MeshInstance, normalMatrix) + c * 3 * sizeof(float)));
  }
  glVertexAttribPointer(COLOR_LOCATION, 4, GL_FLOAT, GL_FALSE, STRIDE_INSTANCE,
                        ByteOffset(base + offsetof(MeshInstance, color)));
}

GlMeshCache::~GlMeshCache() {
  for (auto& [id, mesh] : meshes) Release(mesh);
}

// GpuMesh has no destructor that frees its OpenGL objects, so an entry must pass through here
// before it leaves the map.
void GlMeshCache::Release(const GpuMesh& mesh) {
  glDeleteVertexArrays(1, &mesh.vertexArray);
  glDeleteBuffers(1, &mesh.vertices);
  glDeleteBuffers(1, &mesh.indices);
}

// `mesh` must not be null. A hit returns what was first uploaded under this Id, so later changes
// to the mesh's data are not picked up. The reference holds until EndFrame drops the entry.
const GlMeshCache::GpuMesh& GlMeshCache::Get(const std::shared_ptr<const engine::Mesh>& mesh) {
  if (auto it = meshes.find(mesh->Id()); it != meshes.end()) return it->second;
  GpuMesh gpu;
  gpu.source = mesh;
  std::vector<float> data;
  data.reserve(mesh->VertexCount() * 8);
  for (size_t i = 0; i < mesh->VertexCount(); ++i) {
    const glm::vec3& p = mesh->positions[i];
    glm::vec3 n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : glm::vec2(0.0f);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  std::vector<uint32_t> indices;
  for (const auto& list : mesh->subMeshes) {
    // Sub-meshes of 36 and 6 indices get byte offsets 0 and 144.
    gpu.subMeshes.push_back({indices.size() * sizeof(uint32_t), static_cast<GLsizei>(list.size())});
    indices.insert(indices.end(), list.begin(), list.end());
  }
  glGenVertexArrays(1, &gpu.vertexArray);
  glBindVertexArray(gpu.vertexArray);
  glGenBuffers(1, &gpu.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &gpu.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, STRIDE, ByteOffset(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, STRIDE, ByteOffset(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, STRIDE, ByteOffset(6 * sizeof(float)));
  for (GLuint location = MODEL_LOCATION; location <= LAST_INSTANCE_LOCATION; ++location) {
    glEnableVertexAttribArray(location);
    glVertexAttribDivisor(location, 1);
  }
  glBindVertexArray(0);
  return meshes.emplace(mesh->Id(), std::move(gpu)).first->second;
}

void GlMeshCache::EndFrame() {
  std::erase_if(meshes, [](auto& item) {
    if (!item.second.source.expired()) return false;
    Release(item.second);
    return true;
  });
}

}  // namespace platform
