/*
 * Turns JSON into materials, keeps one shared copy of each loaded file, and counts later changes.
 * Load goes through Parse to FromJson, which fills in whatever it can read and falls back to
 * defaults for the rest, so callers get a material even from a broken file. The setters end in
 * Changed, which raises the version. A version of 0 together with a non-empty asset path means the
 * material still matches its source, so code that builds a material must leave the version at 0.
 */
#include "engine/render/material.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace {

// A colour in a material file: "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
bool ReadColor(const nlohmann::json& value, Color& out) {
  if (value.is_string()) return Color::FromHex(value.get<std::string>(), out);
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    // Alpha stays 1 when only three numbers are given: [1, 0.5, 0] becomes (1, 0.5, 0, 1). The
    // numbers are not clamped to 0..1 here, and `out` is written only once all of them have proved
    // to be numbers.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) return false;
      c[i] = value[i].get<float>();
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  return false;
}

void Warn(const std::string& where, const std::string& what) {
  Log::Warning("[Material] " + where + ": " + what);
}

}  // namespace

std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(*this);
  copy->name = name + " (Instance)";
  // Without a path the copy cannot pass for the asset it came from, although its version starts
  // again at 0. Cloning a clone adds the suffix again: "Red (Instance) (Instance)".
  copy->assetPath.clear();
  copy->version = 0;
  return copy;
}

std::shared_ptr<Material> Material::Parse(std::string_view json, const std::string& where) {
  std::string why;
  std::optional<nlohmann::json> doc = ParseJson(std::string(json), &why);
  if (!doc) {
    Log::Error("[Material] " + where +
               ": not a JSON object; using a default material. Detail=" + why);
    return std::make_shared<Material>(where);
  }
  return FromJson(*doc, where);
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& doc, const std::string& where) {
  auto material = std::make_shared<Material>(where);
  // Tested here as well as in Parse, because callers may hand in a document directly. From here on
  // a bad entry costs only itself; the other keys are still read.
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Error("[Material] " + where + ": not a JSON object; using a default material");
    return material;
  }
  if (auto it = doc.find("name"); it != doc.end() && it->is_string()) {
    material->name = it->get<std::string>();
  }
  if (auto it = doc.find("color"); it != doc.end()) {
    Color c;
    if (ReadColor(*it, c)) {
      material->color = c;
    } else {
      Warn(where, "bad \"color\" " + it->dump());
    }
  }
  if (auto it = doc.find("texture"); it != doc.end()) {
    if (it->is_string()) {
      material->mainTexture = it->get<std::string>();
    } else {
      Warn(where, "\"texture\" is not a text");
    }
  }
  // Both flags share one check. The name is compared as a string_view, by its characters and not
  // by pointer, and the conditional picks the field to assign to.
  for (const char* flag : {"transparent", "unlit"}) {
    auto it = doc.find(flag);
    if (it == doc.end()) continue;
    if (!it->is_boolean()) {
      Warn(where, std::string("\"") + flag + "\" is not true or false");
      continue;
    }
    (std::string_view(flag) == "transparent" ? material->transparent : material->unlit) =
        it->get<bool>();
  }
  if (auto it = doc.find("colors"); it != doc.end() && it->is_object()) {
    for (auto& [key, value] : it->items()) {
      Color c;
      if (ReadColor(value, c)) {
        // "_Color" in this list sets the main colour and overrides "color", which was read
        // earlier.
        material->SetColor(key, c);
      } else {
        Warn(where, "bad colour \"" + key + "\"");
      }
    }
  }
  if (auto it = doc.find("floats"); it != doc.end() && it->is_object()) {
    for (auto& [key, value] : it->items()) {
      if (value.is_number()) {
        material->floats[key] = value.get<float>();
      } else {
        Warn(where, "bad float \"" + key + "\"");
      }
    }
  }
  // SetColor above may have raised the version; reading a file must not count as a change.
  material->version = 0;
  return material;
}

nlohmann::json Material::ToJson() const {
  nlohmann::json out = nlohmann::json::object();
  out["name"] = name;
  out["color"] = color.ToHex();
  // Values equal to the defaults are left out, since FromJson restores them when the key is
  // absent. Name and colour are always written.
  if (!mainTexture.empty()) out["texture"] = mainTexture;
  if (transparent) out["transparent"] = true;
  if (unlit) out["unlit"] = true;
  if (!colors.empty()) {
    nlohmann::json c = nlohmann::json::object();
    for (const auto& [key, value] : colors) c[key] = value.ToHex();
    out["colors"] = c;
  }
  if (!floats.empty()) {
    nlohmann::json f = nlohmann::json::object();
    for (const auto& [key, value] : floats) f[key] = value;
    out["floats"] = f;
  }
  return out;
}

std::shared_ptr<Material> Material::Load(const std::string& assetPath) {
  // Keyed by the full path, so tests that point the assets root elsewhere get their own.
  static std::unordered_map<std::string, std::shared_ptr<Material>> cache;
  std::string key = Resources::FullPath(assetPath).string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<Material> material;
  if (auto text = Resources::TryLoadText(assetPath)) {
    material = Parse(*text, assetPath);
    // Set only when the file exists. A missing file gives a material with an empty path, so it
    // never counts as a pristine asset.
    material->assetPath = assetPath;
  } else {
    Log::Error("[Material] Load: no material file \"" + assetPath + "\"; using a default material");
    material = std::make_shared<Material>(assetPath);
  }
  cache[key] = material;
  return material;
}

std::shared_ptr<Material> Material::Default() {
  // Built on the first call and then shared, so a change made through one pointer shows for every
  // holder.
  static auto material = [] {
    auto m = std::make_shared<Material>("Default");
    m->assetPath = "Default";
    return m;
  }();
  return material;
}

std::shared_ptr<Material> Material::DefaultSprite() {
  static auto material = [] {
    auto m = std::make_shared<Material>("Sprite");
    // The fields are set directly, since SetUnlit and SetTransparent would raise the version and
    // the material would no longer count as pristine.
    m->unlit = true;
    m->transparent = true;
    m->assetPath = "Sprite";
    return m;
  }();
  return material;
}

std::shared_ptr<Material> Material::Find(const std::string& nameOrPath) {
  // These two names equal the asset paths of the built-in materials, so a stored AssetPath() leads
  // back to the same object without touching a file.
  if (nameOrPath == "Default") return Default();
  if (nameOrPath == "Sprite") return DefaultSprite();
  return Load(nameOrPath);
}

bool Material::HasProperty(std::string_view property) const {
  // The main texture counts as present even when its path is empty.
  return property == COLOR || property == MAIN_TEX || colors.contains(property) ||
         floats.contains(property);
}

Color Material::GetColor(std::string_view property) const {
  if (property == COLOR) return color;
  if (auto it = colors.find(property); it != colors.end()) return it->second;
  Log::Warning("[Material] GetColor: \"" + name + "\" has no colour \"" + std::string(property) +
               "\"");
  return Color::Black();
}

void Material::SetColor(std::string_view property, const Color& value) {
  if (property == COLOR) {
    SetColor(value);
    return;
  }
  // The maps compare with std::less<>, so a string_view is looked up without building a string. A
  // new name counts as a change whatever its value; an equal value for a known name does not.
  auto it = colors.find(property);
  if (it == colors.end()) {
    colors.emplace(std::string(property), value);
  } else if (it->second == value) {
    return;
  } else {
    it->second = value;
  }
  Changed();
}

void Material::SetColor(const Color& value) {
  if (color == value) return;
  color = value;
  Changed();
}

float Material::GetFloat(std::string_view property) const {
  if (auto it = floats.find(property); it != floats.end()) return it->second;
  Log::Warning("[Material] GetFloat: \"" + name + "\" has no float \"" + std::string(property) +
               "\"");
  return 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
  // Adds the float if it is new. Each call raises the version, even with an equal value.
  floats[std::string(property)] = value;
  Changed();
}

void Material::SetMainTexture(std::string texturePath) {
  if (mainTexture == texturePath) return;
  mainTexture = std::move(texturePath);
  Changed();
}

void Material::SetTransparent(bool value) {
  if (transparent == value) return;
  transparent = value;
  Changed();
}

void Material::SetUnlit(bool value) {
  if (unlit == value) return;
  unlit = value;
  Changed();
}

}  // namespace engine
