#pragma once
// The common part of everything that draws in the world (mesh and sprite renderers):
// material slots, the shadow and probe switches, the sorting order and world bounds.
// Whether a renderer draws at all is its component Enabled() flag.
//
// Materials: SharedMaterial()/SharedMaterials() are the materials as assigned, possibly
// used by other renderers too. Material()/Materials() give this renderer's own copies:
// the first call copies each shared material that is not yet its own and puts the copy
// in the slot, so a colour change then touches this renderer only.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"

namespace engine {

enum class ShadowCasting { Off, On, TwoSided, ShadowsOnly };
enum class ProbeUsage { Off, BlendProbes, UseProxyVolume, CustomProvided };

std::span<const std::string_view> EnumNames(ShadowCasting);
std::span<const std::string_view> EnumNames(ProbeUsage);

class Renderer : public Component {
 public:
  // Which of the renderers it is, so draw preparation needs no cast.
  enum class Kind { Mesh, Sprite };
  Kind GetKind() const { return kind; }

  // Kept for the scene's sake; the built-in lighting casts no shadows and uses no probes.
  ShadowCasting CastShadows = ShadowCasting::On;
  bool ReceiveShadows = true;
  ProbeUsage LightProbes = ProbeUsage::BlendProbes;
  ProbeUsage ReflectionProbes = ProbeUsage::BlendProbes;
  // Blended renderers draw in ascending sorting order, then far to near.
  int SortingOrder = 0;

  // The box around what it draws, in world space.
  virtual engine::Bounds Bounds() const = 0;

  std::shared_ptr<engine::Material> SharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<engine::Material> material);
  const std::vector<std::shared_ptr<engine::Material>>& SharedMaterials() const {
    return materials;
  }
  void SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> list);

  // This renderer's own material of slot 0, copied from the shared one on first use (from
  // the default material when the slot is empty).
  std::shared_ptr<engine::Material> Material();
  // Puts the material in slot 0 as this renderer's own.
  void SetMaterial(std::shared_ptr<engine::Material> material);
  // Own copies of every slot.
  std::vector<std::shared_ptr<engine::Material>> Materials();
  void SetMaterials(std::vector<std::shared_ptr<engine::Material>> list);

  // Whether the slot holds a material of this renderer's own.
  bool OwnsMaterial(size_t slot) const { return slot < owned.size() && owned[slot]; }

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 protected:
  explicit Renderer(Kind rendererKind) : kind(rendererKind) {}

 private:
  Kind kind;
  std::vector<std::shared_ptr<engine::Material>> materials;
  std::vector<bool> owned;
};

}  // namespace engine
