#pragma once
// Triangle meshes, built in or read from data files, with one index list per sub-mesh
// (material slot). Meshes are immutable once shared (shared_ptr<const Mesh>).
//
// Built-in meshes, all centred on the origin:
//   "Cube"     1 x 1 x 1
//   "RoundedCube" 1 x 1 x 1 with softly rounded edges
//   "Quad"     1 x 1 in the xy plane, facing -z (towards a camera that looks along +z)
//   "Plane"    1 x 1 in the xz plane, facing +y
//   "Sphere"   diameter 1
//   "Cylinder" diameter 1, height 1 along y
//   "Capsule"  diameter 0.5, height 1 along y
//
// Triangles are wound counter-clockwise as seen from the side the normal points to.
//
// Mesh data files (assets/meshes/*.json):
//   {"positions": [[x, y, z], ...],
//    "normals":   [[x, y, z], ...],       optional: computed from the faces when missing
//    "uvs":       [[u, v], ...],          optional: zeros when missing
//    "subMeshes": [[i0, i1, i2, ...], ...]}  triangle lists; "triangles": [...] for one
// Bad files log one line naming the file and give an empty mesh.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/bounds.h"

namespace engine {

class Mesh {
 public:
  Mesh();
  explicit Mesh(std::string name);
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  // Built-in mesh by name ("Cube", ...), else nullptr.
  static std::shared_ptr<const Mesh> BuiltIn(std::string_view name);
  // The cut of a built-in round mesh to draw where it covers a box of `pixels` on screen:
  // a coarser cut of Sphere, Cylinder and Capsule when their round side is under 40
  // pixels across (half as fine: about 0.035 x the radius off round, under a pixel
  // there), of RoundedCube under 160 pixels (two steps into each rounded edge instead of
  // three: under a fifth of a pixel off); the mesh itself otherwise.
  static std::shared_ptr<const Mesh> CutFor(const std::shared_ptr<const Mesh>& mesh,
                                            glm::vec2 pixels);
  // A mesh data file, read once and shared. Missing or broken: an empty mesh, one line.
  static std::shared_ptr<const Mesh> Load(const std::string& assetPath);
  // Built-in name or asset path.
  static std::shared_ptr<const Mesh> Find(const std::string& nameOrPath);
  // Reads the data file format above; `where` names the source in log lines.
  static std::shared_ptr<Mesh> Parse(std::string_view json, const std::string& where);

  const std::string& Name() const { return name; }
  // A built-in mesh or one read from a data file: Find(Name()) gives it back.
  bool IsShared() const { return shared; }
  // The mesh in the data file format.
  nlohmann::json ToJson() const;
  // Unique for the life of the process, so GPU caches never mistake one mesh for another.
  uint64_t Id() const { return id; }

  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::vector<uint32_t>> subMeshes;

  size_t SubMeshCount() const { return subMeshes.size(); }
  size_t VertexCount() const { return positions.size(); }
  // Box around the vertices in the mesh's own space.
  const Bounds& LocalBounds() const { return bounds; }

  void RecalculateBounds();
  // Smooth normals from the faces (area weighted).
  void RecalculateNormals();
  // Makes every triangle counter-clockwise as seen from the side its vertex normals
  // point to.
  void FixWinding();

 private:
  friend std::shared_ptr<const Mesh> FinishShared(std::shared_ptr<Mesh> mesh);
  std::string name;
  uint64_t id;
  bool shared = false;
  Bounds bounds;
};

using MeshPtr = std::shared_ptr<const Mesh>;

// The direction a triangle faces, from its winding (counter-clockwise seen from the front
// in this left-handed world); not normalised.
glm::vec3 TriangleFacing(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

}  // namespace engine
