#pragma once
// Scene-file fields for materials and meshes.
//   material: "materials/cube.json" (the shared asset), "Default" or "Sprite" (the
//             built-in ones) or an object in the material file
//             format (a material of the renderer's own, as a copy of a changed material
//             is written when an object is cloned)
//   mesh:     "Cube" (built in), "meshes/body.json" (data file) or an object in the mesh
//             file format

#include <memory>

#include "engine/fields.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static bool Read(const nlohmann::json& j, std::shared_ptr<Material>& v, FieldIO& io,
                   const std::string& f) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    if (j.is_string()) {
      const std::string path = j.get<std::string>();
      bool builtIn = path == "Default" || path == "Sprite";
      if (!builtIn && io.Context() && !io.Context()->AssetExists(path)) {
        // Reported once, by the scene loader; the renderer gets a plain material.
        io.Context()->ReportError(f, "missing material '" + path + "'");
        v = std::make_shared<Material>(path);
        return true;
      }
      v = Material::Find(path);
      return true;
    }
    if (!j.is_object()) return false;
    v = Material::FromJson(j, f);
    return true;
  }
  static nlohmann::json Write(const std::shared_ptr<Material>& v, FieldIO&) {
    if (!v) return nullptr;
    if (v->IsPristineAsset()) return v->AssetPath();
    return v->ToJson();
  }
  static constexpr const char* NAME = "a material path or material object";
};

template <>
struct FieldCodec<std::shared_ptr<const Mesh>> {
  static bool Read(const nlohmann::json& j, std::shared_ptr<const Mesh>& v, FieldIO& io,
                   const std::string& f) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    if (j.is_string()) {
      const std::string name = j.get<std::string>();
      if (!Mesh::BuiltIn(name) && io.Context() && !io.Context()->AssetExists(name)) {
        io.Context()->ReportError(f, "no built-in mesh or mesh file '" + name + "'");
        v = std::make_shared<const Mesh>(name);
        return true;
      }
      v = Mesh::Find(name);
      return true;
    }
    if (!j.is_object()) return false;
    v = Mesh::Parse(j.dump(), f);
    return true;
  }
  static nlohmann::json Write(const std::shared_ptr<const Mesh>& v, FieldIO&) {
    if (!v) return nullptr;
    if (v->IsShared()) return v->Name();
    return v->ToJson();
  }
  static constexpr const char* NAME = "a mesh name or path, or a mesh object";
};

}  // namespace engine
