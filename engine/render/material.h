#pragma once
// Materials: how a surface is drawn. A material is shared by shared_ptr; a renderer that
// asks for its own material gets a copy (see Renderer::Material), so changing it
// changes that renderer only.
//
// Every material has the colour property "_Color" (white unless set) and a main
// texture ("_MainTex", an asset path, empty for none). Other named colours and floats can
// be set and are kept, though the built-in shading reads only "_Color" and the texture.
//
// Material asset files (assets/materials/*.json):
//   {"color": "#FF8800", "texture": "sprites/dots.svg", "transparent": false,
//    "unlit": false, "colors": {"_EmissionColor": "#000000"}, "floats": {"_Glossiness": 0.5}}
// Every key is optional.

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/color.h"

namespace engine {

class Material {
 public:
  static constexpr const char* COLOR = "_Color";
  static constexpr const char* MAIN_TEX = "_MainTex";

  Material() = default;
  explicit Material(std::string materialName) : name(std::move(materialName)) {}

  // A new material with the same properties, named "<name> (Instance)".
  std::shared_ptr<Material> Clone() const;

  // The material loaded from an asset file, shared by everyone who loads the same path.
  // A missing or broken file logs one line and gives a fresh default material.
  static std::shared_ptr<Material> Load(const std::string& assetPath);
  // Reads a material from JSON text or a parsed JSON object in the asset file format;
  // `where` names the source in log lines.
  static std::shared_ptr<Material> Parse(std::string_view json, const std::string& where);
  static std::shared_ptr<Material> FromJson(const nlohmann::json& doc, const std::string& where);
  // All properties in the asset file format.
  nlohmann::json ToJson() const;
  // A plain white lit material, shared; scene files name it "Default".
  static std::shared_ptr<Material> Default();
  // The material sprite renderers start with: white, unlit, transparent; named "Sprite".
  static std::shared_ptr<Material> DefaultSprite();
  // "Default", "Sprite" or an asset path.
  static std::shared_ptr<Material> Find(const std::string& nameOrPath);

  const std::string& Name() const { return name; }
  // The asset file it was loaded from ("Default" or "Sprite" for the built-in ones);
  // empty for copies and materials made in code.
  const std::string& AssetPath() const { return assetPath; }
  // Loaded from an asset and never changed since: a scene can name it by its path.
  bool IsPristineAsset() const { return !assetPath.empty() && version == 0; }
  void SetName(std::string value) { name = std::move(value); }

  bool HasProperty(std::string_view property) const;
  // The named colour; a material without it logs a warning and gives black.
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, const Color& value);
  // Shorthands for "_Color".
  Color GetColor() const { return color; }
  void SetColor(const Color& value);

  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);

  // Asset path of the main texture (PNG or SVG), empty for none.
  const std::string& MainTexture() const { return mainTexture; }
  void SetMainTexture(std::string texturePath);

  // Blended over what is behind it, drawn after opaque surfaces, far to near.
  bool Transparent() const { return transparent; }
  void SetTransparent(bool value);
  // Drawn in its plain colour, without light.
  bool Unlit() const { return unlit; }
  void SetUnlit(bool value);

  // Goes up with every change, so a renderer can tell whether a frame is still the same.
  uint64_t Version() const { return version; }

 private:
  void Changed() { ++version; }

  std::string name = "Material";
  std::string assetPath;
  Color color = Color::White();
  std::string mainTexture;
  bool transparent = false;
  bool unlit = false;
  std::map<std::string, Color, std::less<>> colors;
  std::map<std::string, float, std::less<>> floats;
  uint64_t version = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
