/*
 * Manages a renderer's material slots and passes its common fields to a FieldIO. A list of flags
 * runs parallel to the slots and tells which materials are the renderer's own, so the two must
 * change size together. The shared setters clear the flags and the own setters raise them, while
 * Material() and Materials() clone a slot whose flag is still down.
 */
#include "engine/render/renderer.h"

#include <array>

#include "engine/render/render_fields.h"

namespace engine {

std::span<const std::string_view> EnumNames(ShadowCasting) {
  // Names stand in the order of the enumerators, so the two change together. Static storage keeps
  // the returned span valid.
  static constexpr std::array<std::string_view, 4> NAMES = {"Off", "On", "TwoSided", "ShadowsOnly"};
  return NAMES;
}

std::span<const std::string_view> EnumNames(ProbeUsage) {
  static constexpr std::array<std::string_view, 4> NAMES = {"Off", "BlendProbes", "UseProxyVolume",
                                                            "CustomProvided"};
  return NAMES;
}

std::shared_ptr<Material> Renderer::SharedMaterial() const {
  return materials.empty() ? nullptr : materials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<engine::Material> material) {
  // Only slot 0 is replaced; further slots and their flags stay.
  if (materials.empty()) {
    materials.resize(1);
    owned.resize(1);
  }
  materials[0] = std::move(material);
  owned[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> list) {
  materials = std::move(list);
  owned.assign(materials.size(), false);
}

std::shared_ptr<Material> Renderer::Material() {
  // Without a material there is still something to colour: a copy of the default one.
  if (materials.empty() || !materials[0]) SetSharedMaterial(Material::Default());
  // Cloned at most once per assignment: later calls return the same copy, so changes made through
  // it last.
  if (!owned[0]) {
    materials[0] = materials[0]->Clone();
    owned[0] = true;
  }
  return materials[0];
}

void Renderer::SetMaterial(std::shared_ptr<engine::Material> material) {
  SetSharedMaterial(std::move(material));
  owned[0] = true;
}

// Null slots become copies of the default material, but a renderer without slots gets an empty
// list, where Material() would create slot 0.
std::vector<std::shared_ptr<Material>> Renderer::Materials() {
  for (size_t i = 0; i < materials.size(); ++i) {
    if (!materials[i]) materials[i] = Material::Default();
    if (!owned[i]) {
      materials[i] = materials[i]->Clone();
      owned[i] = true;
    }
  }
  return materials;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<engine::Material>> list) {
  materials = std::move(list);
  // Taken as own without cloning, so the caller should not hand over materials that others use.
  owned.assign(materials.size(), true);
}

void Renderer::Fields(FieldIO& io) {
  io("castShadows", CastShadows);
  io("receiveShadows", ReceiveShadows);
  io("lightProbes", LightProbes);
  io("reflectionProbes", ReflectionProbes);
  io("sortingOrder", SortingOrder);
  // Reading goes into a copy, so that an unchanged list leaves the slots and their ownership flags
  // alone.
  std::vector<std::shared_ptr<engine::Material>> list = materials;
  io("materials", list);
  if (io.Reading() && list != materials) {
    // A material written out in full was this renderer's own; a path names a shared one.
    owned.assign(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) owned[i] = list[i] && list[i]->AssetPath().empty();
    materials = std::move(list);
  }
}

void Renderer::State(FieldIO& io) {
  const engine::Bounds b = Bounds();
  io("boundsCenter", b.center);
  io("boundsSize", b.size);
}

}  // namespace engine
