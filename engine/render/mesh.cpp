/*
 * Builds the engine's basic shapes, reads and writes meshes as JSON, and swaps round shapes for
 * coarser ones when they are small on screen. The shape builders append vertices and triangles to
 * the first sub-mesh; FinishShared then turns each triangle to agree with its normals, computes
 * the bounds and marks the mesh as shared. Meshes from files go through Parse and ParseInto
 * instead and keep the winding they were written with. Built-in and loaded meshes are kept for the
 * life of the program, and CutFor relies on this because it recognises built-in meshes by address.
 */
#include "engine/render/mesh.h"

#include <atomic>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace {

uint64_t NextMeshId() {
  // Atomic, so meshes made on different threads still get different ids. Counting starts at 1,
  // which leaves 0 unused.
  static std::atomic<uint64_t> next{1};
  return next++;
}

// How finely round meshes are cut: segments around the y axis, rings from pole to pole.
struct Roundness {
  int segments;
  int rings;
};
// A fine sphere has 17 rows of 25 vertices and 768 triangles; a coarse one has 9 rows of 13 and
// 192. Keep `rings` even, as each hemisphere takes half of it in whole numbers.
constexpr Roundness FINE{24, 16};
// For round meshes drawn small, where the finer cut cannot be told apart.
constexpr Roundness COARSE{12, 8};

void AddVertex(Mesh& mesh, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
  // The three lists must grow together: one index names a vertex in all of them, and the builders
  // take their base index from the number of positions.
  mesh.positions.push_back(p);
  mesh.normals.push_back(n);
  mesh.uvs.push_back(uv);
}

// A flat square face of the unit cube: centre n * 0.5, seen from outside with `up` up.
void AddCubeFace(Mesh& mesh, const glm::vec3& n, const glm::vec3& up) {
  // For n = (0, 0, -1) and up = (0, 1, 0) this gives (1, 0, 0). The two must be perpendicular unit
  // vectors, or the face is no longer a unit square.
  glm::vec3 right = glm::cross(n, up);
  auto base = static_cast<uint32_t>(mesh.positions.size());
  glm::vec3 c = n * 0.5f;
  AddVertex(mesh, c - right * 0.5f - up * 0.5f, n, {0, 0});
  AddVertex(mesh, c + right * 0.5f - up * 0.5f, n, {1, 0});
  AddVertex(mesh, c + right * 0.5f + up * 0.5f, n, {1, 1});
  AddVertex(mesh, c - right * 0.5f + up * 0.5f, n, {0, 1});
  // The caller must have created sub-mesh 0 already. The face brings its own four vertices, so a
  // cube has 24 and its edges stay sharp instead of sharing normals.
  auto& tris = mesh.subMeshes[0];
  tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<Mesh> MakeCube() {
  auto mesh = std::make_shared<Mesh>("Cube");
  mesh->subMeshes.resize(1);
  AddCubeFace(*mesh, {0, 0, -1}, {0, 1, 0});
  AddCubeFace(*mesh, {0, 0, 1}, {0, 1, 0});
  AddCubeFace(*mesh, {1, 0, 0}, {0, 1, 0});
  AddCubeFace(*mesh, {-1, 0, 0}, {0, 1, 0});
  AddCubeFace(*mesh, {0, 1, 0}, {0, 0, 1});
  AddCubeFace(*mesh, {0, -1, 0}, {0, 0, -1});
  return mesh;
}

// Round meshes drawn smaller than this on screen (pixels across their round side) use
// their coarse cut.
constexpr float ROUND_COARSE_BELOW_PIXELS = 40.0f;
// Compared with the longer side, since only the edges are round: with an edge radius of 0.07, a
// cube 160 pixels wide has edges of about 11 pixels.
constexpr float ROUNDED_CUBE_COARSE_BELOW_PIXELS = 160.0f;

// Grid coordinates across one face of the rounded cube: flat in the middle, and `steps`
// equal turns into each rounded edge, 45 degrees in all (the neighbouring face turns the
// other 45).
std::vector<float> RoundedFaceCoordinates(float half, float radius, int steps) {
  // With half 0.5, radius 0.07 and 3 steps, inner is 0.43 and the turns are tan 45, tan 30 and tan
  // 15 degrees. The result is -0.5, -0.470, -0.449, -0.43 and the same four mirrored: 2 * steps +
  // 2 values in rising order.
  const float inner = half - radius;
  std::vector<float> turns;
  for (int i = steps; i >= 1; --i) {
    // The flat face lies `radius` above the inner box, so a sideways offset of radius * tan(angle)
    // makes the direction from the inner box lean by exactly that angle. Equal offsets would give
    // unequal turns.
    turns.push_back(
        std::tan(glm::radians(45.0f * static_cast<float>(i) / static_cast<float>(steps))));
  }
  std::vector<float> out;
  for (float t : turns) out.push_back(-inner - radius * t);
  out.push_back(-inner);
  out.push_back(inner);
  for (auto t = turns.rbegin(); t != turns.rend(); ++t) out.push_back(inner + radius * *t);
  return out;
}

// A face of the rounded cube: a grid over the flat cube face, each point pushed onto the
// surface of the box rounded by `radius` (inner box plus radius along the direction
// from the inner box), so edges catch the light and neighbouring cubes read apart.
void AddRoundedFace(Mesh& mesh, const glm::vec3& n, const glm::vec3& up, float radius, int steps) {
  const float half = 0.5f;
  const glm::vec3 right = glm::cross(n, up);
  const std::vector<float> grid = RoundedFaceCoordinates(half, radius, steps);
  const auto count = static_cast<uint32_t>(grid.size());
  const auto base = static_cast<uint32_t>(mesh.positions.size());
  const glm::vec3 inner(half - radius);
  for (float v : grid) {
    for (float u : grid) {
      const glm::vec3 flat = n * half + right * u + up * v;
      // The nearest point of the inner box. `flat` lies at least `radius` away from it along n, so
      // the normalize below never meets a zero vector as long as the radius is above 0.
      const glm::vec3 core = glm::clamp(flat, -inner, inner);
      const glm::vec3 dir = glm::normalize(flat - core);
      // Along a cube edge both neighbouring faces reach the same flat points, and so the same
      // positions and normals: the faces meet without a gap or a crease although they share no
      // vertices. The texture coordinates come from the flat grid and span 0..1.
      AddVertex(mesh, core + dir * radius, dir, {u + half, v + half});
    }
  }
  auto& tris = mesh.subMeshes[0];
  for (uint32_t j = 0; j + 1 < count; ++j) {
    for (uint32_t i = 0; i + 1 < count; ++i) {
      // Rows follow v and columns follow u, matching the loops above, so the next row starts
      // `count` vertices later. With 3 steps a face has 8 x 8 vertices and 98 triangles.
      const uint32_t a = base + j * count + i;
      tris.insert(tris.end(), {a, a + 1, a + count + 1, a, a + count + 1, a + count});
    }
  }
}

// steps: turns into each rounded edge (3 fine, 2 coarse).
std::shared_ptr<Mesh> MakeRoundedCube(int steps) {
  constexpr float EDGE_RADIUS = 0.07f;
  auto mesh = std::make_shared<Mesh>("RoundedCube");
  mesh->subMeshes.resize(1);
  AddRoundedFace(*mesh, {0, 0, -1}, {0, 1, 0}, EDGE_RADIUS, steps);
  AddRoundedFace(*mesh, {0, 0, 1}, {0, 1, 0}, EDGE_RADIUS, steps);
  AddRoundedFace(*mesh, {1, 0, 0}, {0, 1, 0}, EDGE_RADIUS, steps);
  AddRoundedFace(*mesh, {-1, 0, 0}, {0, 1, 0}, EDGE_RADIUS, steps);
  AddRoundedFace(*mesh, {0, 1, 0}, {0, 0, 1}, EDGE_RADIUS, steps);
  AddRoundedFace(*mesh, {0, -1, 0}, {0, 0, -1}, EDGE_RADIUS, steps);
  return mesh;
}

std::shared_ptr<Mesh> MakeQuad() {
  auto mesh = std::make_shared<Mesh>("Quad");
  mesh->subMeshes.resize(1);
  AddCubeFace(*mesh, {0, 0, -1}, {0, 1, 0});
  // Moves the cube's -z face from z = -0.5 to the origin. Its normals still point to -z, the side
  // it is seen from.
  for (auto& p : mesh->positions) p.z = 0.0f;
  return mesh;
}

std::shared_ptr<Mesh> MakePlane() {
  auto mesh = std::make_shared<Mesh>("Plane");
  mesh->subMeshes.resize(1);
  AddCubeFace(*mesh, {0, 1, 0}, {0, 0, 1});
  // The cube's top face brought down to y = 0, giving a 1 x 1 square that faces up.
  for (auto& p : mesh->positions) p.y = 0.0f;
  return mesh;
}

// One point of a profile turned about the y axis: radius, height, and the normal's
// radial and vertical parts.
struct ProfilePoint {
  float radius;
  float y;
  float normalRadial;
  float normalY;
  float v;  // texture coordinate along the profile
};

// Turns the profile about y; consecutive profile points are joined by a band of quads.
void AddLathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, Roundness cut) {
  const int segments = cut.segments;
  auto base = static_cast<uint32_t>(mesh.positions.size());
  for (const auto& p : profile) {
    // One column more than there are segments: the last repeats the positions of the first, but
    // with u = 1. Without it the last band would run its texture backwards from nearly 1 to 0.
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / static_cast<float>(segments);
      float a = u * glm::two_pi<float>();
      glm::vec3 radial(std::cos(a), 0.0f, std::sin(a));
      glm::vec3 normal = radial * p.normalRadial + glm::vec3(0, p.normalY, 0);
      AddVertex(mesh, radial * p.radius + glm::vec3(0, p.y, 0), glm::normalize(normal), {u, p.v});
    }
  }
  auto& tris = mesh.subMeshes[0];
  const auto row = static_cast<uint32_t>(segments + 1);
  // Each pair of neighbouring rows gives one band of quads. At a pole the row shrinks to a point,
  // so one triangle of each quad there has practically no area.
  for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      uint32_t a = base + r * row + s;
      uint32_t b = a + 1;
      uint32_t c = a + row + 1;
      uint32_t d = a + row;
      tris.insert(tris.end(), {a, b, c, a, c, d});
    }
  }
}

// A flat disc at height y facing up (+1) or down (-1).
void AddDisc(Mesh& mesh, float y, float radius, float facing, Roundness cut) {
  const int segments = cut.segments;
  auto center = static_cast<uint32_t>(mesh.positions.size());
  glm::vec3 n(0, facing, 0);
  // The disc has its own vertices, even on the rim, so a cylinder's caps keep flat normals and a
  // sharp edge against its side.
  AddVertex(mesh, {0, y, 0}, n, {0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
    glm::vec2 c(std::cos(a), std::sin(a));
    // Maps the disc to the circle inscribed in the texture: the rim point at angle 0 gets (1,
    // 0.5).
    AddVertex(mesh, {c.x * radius, y, c.y * radius}, n, c * 0.5f + 0.5f);
  }
  auto& tris = mesh.subMeshes[0];
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    // This order faces up whatever `facing` says. For a disc facing down, FixWinding later swaps
    // the corners to agree with the normals.
    tris.insert(tris.end(), {center, center + 1 + s, center + 2 + s});
  }
}

// Half of a sphere's profile: from the pole (-1 bottom, +1 top) to the equator.
void AddHemisphereProfile(std::vector<ProfilePoint>& out, float radius, float centerY, float pole,
                          float v0, float v1, Roundness cut) {
  const int steps = cut.rings / 2;
  for (int i = 0; i <= steps; ++i) {
    // Bottom: from the pole upwards; top: from the equator upwards.
    float t = static_cast<float>(i) / static_cast<float>(steps);
    // Both halves run upwards, so a bottom and a top can be joined into one profile. With 8 steps
    // each turn is 11.25 degrees: the bottom goes from -90 to 0 and the top from 0 to 90.
    float angle = pole < 0 ? -glm::half_pi<float>() * (1.0f - t) : glm::half_pi<float>() * t;
    float c = std::cos(angle);
    float s = std::sin(angle);
    out.push_back({radius * c, centerY + radius * s, c, s, v0 + (v1 - v0) * t});
  }
}

std::shared_ptr<Mesh> MakeSphere(Roundness cut) {
  auto mesh = std::make_shared<Mesh>("Sphere");
  mesh->subMeshes.resize(1);
  std::vector<ProfilePoint> profile;
  AddHemisphereProfile(profile, 0.5f, 0.0f, -1, 0.0f, 0.5f, cut);
  profile.pop_back();  // the equator is shared by both halves
  AddHemisphereProfile(profile, 0.5f, 0.0f, 1, 0.5f, 1.0f, cut);
  AddLathe(*mesh, profile, cut);
  return mesh;
}

std::shared_ptr<Mesh> MakeCapsule(Roundness cut) {
  auto mesh = std::make_shared<Mesh>("Capsule");
  mesh->subMeshes.resize(1);
  const float radius = 0.25f;
  std::vector<ProfilePoint> profile;
  // The half spheres are centred at -0.25 and 0.25, so the capsule is 1 high and 0.5 wide. Both
  // equators are kept here, unlike in the sphere: the band between them is the straight side, and
  // it covers v from 0.25 to 0.75.
  AddHemisphereProfile(profile, radius, -0.25f, -1, 0.0f, 0.25f, cut);
  AddHemisphereProfile(profile, radius, 0.25f, 1, 0.75f, 1.0f, cut);
  AddLathe(*mesh, profile, cut);
  return mesh;
}

std::shared_ptr<Mesh> MakeCylinder(Roundness cut) {
  auto mesh = std::make_shared<Mesh>("Cylinder");
  mesh->subMeshes.resize(1);
  // Two profile points with the same sideways normal make the side; the discs close the ends.
  AddLathe(*mesh, {{0.5f, -0.5f, 1, 0, 0}, {0.5f, 0.5f, 1, 0, 1}}, cut);
  AddDisc(*mesh, 0.5f, 0.5f, 1, cut);
  AddDisc(*mesh, -0.5f, 0.5f, -1, cut);
  return mesh;
}

// Needs exactly n numbers. On failure `out` may already hold the first few, so the caller must
// discard it.
bool ReadVec(const nlohmann::json& value, int n, float* out) {
  if (!value.is_array() || static_cast<int>(value.size()) != n) return false;
  for (int i = 0; i < n; ++i) {
    if (!value[i].is_number()) return false;
    out[i] = value[i].get<float>();
  }
  return true;
}

template <class Vec>
bool ReadVecList(const nlohmann::json& doc, const char* key, std::vector<Vec>& out,
                 const std::string& where) {
  auto it = doc.find(key);
  // An absent list is no error: `out` stays empty and ParseInto decides what that means.
  if (it == doc.end()) return true;
  if (!it->is_array()) {
    Log::Error("[Mesh] " + where + ": \"" + key + "\" is not a list");
    return false;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    Vec v(0.0f);
    // Passes the vector as plain floats, so the same code reads two numbers for uvs and three for
    // positions or normals.
    if (!ReadVec((*it)[i], Vec::length(), &v[0])) {
      Log::Error("[Mesh] " + where + ": \"" + key + "\" element " + std::to_string(i) +
                 " is not a list of " + std::to_string(Vec::length()) + " numbers");
      return false;
    }
    out.push_back(v);
  }
  return true;
}

bool ReadTriangles(const nlohmann::json& list, size_t vertexCount, std::vector<uint32_t>& out,
                   const std::string& where, size_t subMesh) {
  std::string which = "sub-mesh " + std::to_string(subMesh);
  if (!list.is_array() || list.size() % 3 != 0) {
    Log::Error("[Mesh] " + where + ": " + which + " is not a list of triangles (3 indices each)");
    return false;
  }
  for (const auto& index : list) {
    // Negative and fractional indices fail the first test. The comparison is made in 64 bits
    // before narrowing, as 4294967296 would otherwise wrap to 0 and pass. Later code uses the
    // indices on `positions` without checking them again.
    if (!index.is_number_unsigned() || index.get<uint64_t>() >= vertexCount) {
      Log::Error("[Mesh] " + where + ": " + which + " has index " + index.dump() + " outside the " +
                 std::to_string(vertexCount) + " vertices");
      return false;
    }
    out.push_back(index.get<uint32_t>());
  }
  return true;
}

// Fills the mesh in an order that matters: positions first, because their count checks everything
// else, then triangles, then normals, which may be derived from them. On false the mesh can be
// half filled and must be thrown away.
bool ParseInto(Mesh& mesh, const nlohmann::json& doc, const std::string& where) {
  if (!ReadVecList(doc, "positions", mesh.positions, where) ||
      !ReadVecList(doc, "normals", mesh.normals, where) ||
      !ReadVecList(doc, "uvs", mesh.uvs, where)) {
    return false;
  }
  size_t count = mesh.positions.size();
  if (!mesh.normals.empty() && mesh.normals.size() != count) {
    Log::Error("[Mesh] " + where + ": " + std::to_string(mesh.normals.size()) + " normals for " +
               std::to_string(count) + " positions");
    return false;
  }
  if (!mesh.uvs.empty() && mesh.uvs.size() != count) {
    Log::Error("[Mesh] " + where + ": " + std::to_string(mesh.uvs.size()) + " uvs for " +
               std::to_string(count) + " positions");
    return false;
  }
  std::vector<nlohmann::json> lists;
  // "subMeshes" wins when both keys are present, even if it is an empty list, which is then
  // refused below. "triangles" is the short form for a single sub-mesh.
  if (auto it = doc.find("subMeshes"); it != doc.end()) {
    if (!it->is_array()) {
      Log::Error("[Mesh] " + where + ": \"subMeshes\" is not a list");
      return false;
    }
    lists.assign(it->begin(), it->end());
  } else if (auto tri = doc.find("triangles"); tri != doc.end()) {
    lists.push_back(*tri);
  }
  if (lists.empty()) {
    Log::Error("[Mesh] " + where + ": no \"subMeshes\" or \"triangles\"");
    return false;
  }
  mesh.subMeshes.resize(lists.size());
  for (size_t i = 0; i < lists.size(); ++i) {
    if (!ReadTriangles(lists[i], count, mesh.subMeshes[i], where, i)) return false;
  }
  if (mesh.uvs.empty()) mesh.uvs.assign(count, glm::vec2(0.0f));
  // Only now are the triangles read and their indices checked, and both are needed here. Normals
  // made this way depend on the winding in the file.
  if (mesh.normals.empty()) mesh.RecalculateNormals();
  return true;
}

}  // namespace

// The last step for shapes built in code. It needs the normals in place, since FixWinding goes by
// them, and after it the mesh is handed out as const.
std::shared_ptr<const Mesh> FinishShared(std::shared_ptr<Mesh> mesh) {
  mesh->FixWinding();
  mesh->RecalculateBounds();
  mesh->shared = true;
  return mesh;
}

Mesh::Mesh() : id(NextMeshId()) {}
Mesh::Mesh(std::string meshName) : name(std::move(meshName)), id(NextMeshId()) {}
// A copy gets an id of its own, as it may go on to differ from its source. The shared mark is not
// taken over.
Mesh::Mesh(const Mesh& other)
    : positions(other.positions),
      normals(other.normals),
      uvs(other.uvs),
      subMeshes(other.subMeshes),
      name(other.name),
      id(NextMeshId()),
      bounds(other.bounds) {}

Mesh& Mesh::operator=(const Mesh& other) {
  // Assigning a mesh to itself must change nothing; going on would give it a new id and clear its
  // shared mark.
  if (this == &other) return *this;
  positions = other.positions;
  normals = other.normals;
  uvs = other.uvs;
  subMeshes = other.subMeshes;
  name = other.name;
  bounds = other.bounds;
  // The contents are now different, so the old id must not go on standing for them.
  id = NextMeshId();
  shared = false;
  return *this;
}

glm::vec3 TriangleFacing(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // In a left-handed world a counter-clockwise triangle seen from its front has
  // cross(b - a, c - a) pointing away from the viewer, so the front is the opposite.
  return -glm::cross(b - a, c - a);
}

void Mesh::RecalculateBounds() {
  // There is no first point to start from, so an empty mesh gets default bounds.
  if (positions.empty()) {
    bounds = Bounds();
    return;
  }
  glm::vec3 lo = positions[0];
  glm::vec3 hi = positions[0];
  for (const auto& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), glm::vec3(0.0f));
  for (const auto& tris : subMeshes) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      glm::vec3 f =
          TriangleFacing(positions[tris[i]], positions[tris[i + 1]], positions[tris[i + 2]]);
      // The facing vector is not normalised: its length is twice the triangle's area, so large
      // triangles weigh more in the normal of a vertex they share.
      for (int k = 0; k < 3; ++k) normals[tris[i + k]] += f;
    }
  }
  for (auto& n : normals) {
    float len = glm::length(n);
    // A vertex used by no triangle, or only by ones without area, has a zero sum; it gets an
    // upward normal instead of a division by zero.
    n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
  }
}

void Mesh::FixWinding() {
  // Each corner needs its normal, so a mesh whose lists differ in length is left as it is.
  if (normals.size() != positions.size()) return;
  for (auto& tris : subMeshes) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      glm::vec3 f =
          TriangleFacing(positions[tris[i]], positions[tris[i + 1]], positions[tris[i + 2]]);
      glm::vec3 n = normals[tris[i]] + normals[tris[i + 1]] + normals[tris[i + 2]];
      // Swapping two corners turns the triangle round. Triangles already facing with their normals
      // are untouched, so running this again changes nothing.
      if (glm::dot(f, n) < 0.0f) std::swap(tris[i + 1], tris[i + 2]);
    }
  }
}

std::shared_ptr<const Mesh> Mesh::BuiltIn(std::string_view meshName) {
  // The first call builds all the shapes at once; later calls return the same objects, so their
  // addresses can serve as keys in CutFor.
  static const std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> builtIns = {
      {"Cube", FinishShared(MakeCube())},
      {"Quad", FinishShared(MakeQuad())},
      {"Plane", FinishShared(MakePlane())},
      {"Sphere", FinishShared(MakeSphere(FINE))},
      {"Cylinder", FinishShared(MakeCylinder(FINE))},
      {"Capsule", FinishShared(MakeCapsule(FINE))},
      {"RoundedCube", FinishShared(MakeRoundedCube(3))},
  };
  auto it = builtIns.find(meshName);
  return it == builtIns.end() ? nullptr : it->second;
}

std::shared_ptr<const Mesh> Mesh::CutFor(const std::shared_ptr<const Mesh>& mesh,
                                         glm::vec2 pixels) {
  struct Cut {
    std::shared_ptr<const Mesh> coarse;
    // Round across its shorter side on screen (else: its edges scale with the longer).
    bool roundAcross;
    float below;
  };
  // The raw pointers stay valid because BuiltIn holds its meshes for good. Cube, Quad and Plane
  // are absent, having no round parts to simplify.
  static const std::map<const Mesh*, Cut> cuts = {
      {BuiltIn("Sphere").get(),
       {FinishShared(MakeSphere(COARSE)), true, ROUND_COARSE_BELOW_PIXELS}},
      {BuiltIn("Cylinder").get(),
       {FinishShared(MakeCylinder(COARSE)), true, ROUND_COARSE_BELOW_PIXELS}},
      {BuiltIn("Capsule").get(),
       {FinishShared(MakeCapsule(COARSE)), true, ROUND_COARSE_BELOW_PIXELS}},
      {BuiltIn("RoundedCube").get(),
       {FinishShared(MakeRoundedCube(2)), false, ROUNDED_CUBE_COARSE_BELOW_PIXELS}},
  };
  // Null, a mesh from a file, a copy of a built-in or an already coarse mesh is not in the table
  // and comes back as it was given.
  auto it = mesh ? cuts.find(mesh.get()) : cuts.end();
  if (it == cuts.end()) return mesh;
  // A capsule or cylinder seen along its length has its round side across the shorter
  // side of its box; seen at a slant the shorter side is longer, which only keeps the
  // finer cut.
  const float across =
      it->second.roundAcross ? std::min(pixels.x, pixels.y) : std::max(pixels.x, pixels.y);
  // A sphere covering 30 x 50 pixels compares 30 with 40 and becomes coarse; a rounded cube
  // covering 30 x 200 compares 200 with 160 and stays fine. A size equal to the limit keeps the
  // fine cut.
  return across < it->second.below ? it->second.coarse : mesh;
}

std::shared_ptr<Mesh> Mesh::Parse(std::string_view json, const std::string& where) {
  auto mesh = std::make_shared<Mesh>(where);
  std::string why;
  std::optional<nlohmann::json> doc = ParseJson(std::string(json), &why);
  if (!doc || !doc->is_object()) {
    Log::Error("[Mesh] " + where + ": not a JSON object; the mesh is empty" +
               (why.empty() ? std::string() : ". Detail=" + why));
    return mesh;
  }
  if (!ParseInto(*mesh, *doc, where)) {
    // A fresh mesh, so nothing half read gets out; it keeps the source as its name.
    auto empty = std::make_shared<Mesh>(where);
    return empty;
  }
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<const Mesh> Mesh::Load(const std::string& assetPath) {
  static std::unordered_map<std::string, std::shared_ptr<const Mesh>> cache;
  std::string key = Resources::FullPath(assetPath).string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const Mesh> mesh;
  if (auto text = Resources::TryLoadText(assetPath)) {
    auto parsed = Parse(*text, assetPath);
    // Marked before the mesh is cached and handed out as const. Parse leaves it unmarked, since
    // its own callers get a mesh they may change.
    parsed->shared = true;
    mesh = parsed;
  } else {
    Log::Error("[Mesh] Load: no mesh file \"" + assetPath + "\"; the mesh is empty");
    auto empty = std::make_shared<Mesh>(assetPath);
    empty->shared = true;
    mesh = empty;
  }
  // Failed loads are cached as well, so a missing file is reported once per path and each later
  // call gets the same empty mesh.
  cache[key] = mesh;
  return mesh;
}

nlohmann::json Mesh::ToJson() const {
  // Works for both two and three components, as the vector type gives its own length.
  auto list = [](const auto& values) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : values) {
      nlohmann::json e = nlohmann::json::array();
      for (int i = 0; i < v.length(); ++i) e.push_back(v[i]);
      out.push_back(e);
    }
    return out;
  };
  nlohmann::json out = nlohmann::json::object();
  out["positions"] = list(positions);
  out["normals"] = list(normals);
  out["uvs"] = list(uvs);
  // Written as one index list per sub-mesh, the form ParseInto reads. Name and bounds are left
  // out: Parse takes the name from its caller and computes the bounds again.
  out["subMeshes"] = subMeshes;
  return out;
}

std::shared_ptr<const Mesh> Mesh::Find(const std::string& nameOrPath) {
  // Built-in names come first, so an asset whose path equals one of them is not reached through
  // here.
  if (auto builtIn = BuiltIn(nameOrPath)) return builtIn;
  return Load(nameOrPath);
}

}  // namespace engine
