#pragma once
// A Tallo: one entry of the shape data turned into a character. A build clears the
// Tallo's children, lays out its cubes, centres them over the stance, clones the body
// of its number, puts the face over the face cells, pins the limbs, and adds the badge,
// shadow, collider and props. The body's animation then carries the block.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "character/body_animator.h"
#include "character/limb_offset.h"
#include "character/tallo_shape_data.h"
#include "engine/event.h"
#include "engine/fields.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/routine.h"

namespace Quillon::Tallo {

class TalloCube;
class TalloLipsyncAudio;

class Tallo : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr const char* ROOT_HOLDER_NAME = "Root (Controlled by body animation)";
  static constexpr const char* CUBE_HOLDER_NAME = "Cube Holder";
  static constexpr const char* COLLIDER_HOLDER_NAME = "Collider Holder";
  // Added to the hip's local position to place the root holder.
  inline static const glm::vec3 BODY_POS_OFFSET{0.0f, -0.6f, 0.0f};

  // Raised with the Tallo on a pointer click / pointer down on its object.
  engine::Event<Tallo*> Event_Click;
  engine::Event<Tallo*> Event_Press;

  // Every cube under the key column + row x Cols of its cell, and in counting order:
  // bottom row first, left to right, then each row above.
  std::map<int32_t, engine::Ref<TalloCube>> CubesDict;
  std::vector<engine::Ref<TalloCube>> CubesList;

  // Builds the Tallo at the scale (scale, scale, 1).
  void Init(float scale);
  // Rebuilds the Tallo in another of its shapes (the same one only when it has one
  // shape, or when 20 random draws in a row hit the current one).
  void ChangeShape();
  void SetAudioMixer(const std::string& group);
  void PlayAnimationTrigger(const std::string& animationNameTrigger);

  // The world box around every enabled renderer on `obj` and its active descendants;
  // the empty box at the origin when there is none.
  static engine::Bounds GetBounds(engine::GameObject& obj);
  // The key of a cell in CubesDict.
  static int32_t GetCubeIndex(int32_t row, int32_t col, int32_t cols) { return col + row * cols; }

  int32_t TalloNum() const { return talloNum; }
  engine::GameObject* Body() const { return body.Get(); }
  // The current shape, a copy.
  TalloShapeData ShapeData() const;
  TalloLipsyncAudio* AudioLipsync() const { return audioLipsync.Get(); }
  bool IsCreated() const { return isCreated; }
  int32_t ShapeIndex() const { return shapeIndex; }
  int32_t ShapeTotal() const { return shapeTotal; }
  float CenterX() const { return centerX; }
  engine::GameObject* Face() const { return face.Get(); }
  engine::GameObject* Pipsy() const { return pipsy.Get(); }
  engine::GameObject* Shadow() const { return shadow.Get(); }
  const engine::Bounds& BlockBounds() const { return bounds; }
  const std::vector<LimbOffset>& LimbOffsets() const { return limbOffsets; }
  const BodyAnimator& GetBodyAnimator() const { return bodyAnimator; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

  void OnPointerClick(const engine::PointerEventData& data) override;
  void OnPointerDown(const engine::PointerEventData& data) override;

 protected:
  // After every frame's updates the block follows the body's hips.
  void OnLateUpdate() override;

 private:
  int32_t TalloIndex() const;
  const TalloShapeData& CurrentShape() const;

  // A clone of the template under `parent`, unturned, at `localPosition`.
  static engine::GameObject* CloneUnder(engine::World& world, const engine::AssetRef& prefab,
                                        engine::Transform& parent, const glm::vec3& localPosition);

  void CreateBlock(const glm::vec3& scaleVector);
  void SetupHeirachy();
  void AddCubes();
  void CenterCubes();
  void AddBody();
  void AddFace();
  void InitLipsync();
  // Limbs.
  void AddArms();
  void AddLegs();
  void AddArmsEight();
  void AddLegsEight();
  void UpdateBodyAndLimbPositions();
  engine::Routine HideAndShowBlockToCoverLimbGlitch();
  // Dressing.
  void AddPipsy();
  void ColoriseLimbs();
  void AddShadow();
  void AddCollider();
  void AddAttachements();
  engine::Routine UpdateModelSettings();

  // Set in the scene.
  int32_t talloNum = 0;
  int32_t shapeIndex = 0;
  std::string dataPath;
  engine::AssetRef blockTemplate;
  std::vector<FaceTemplates> faceTemplates;
  engine::AssetRef bodyModelShort;
  engine::AssetRef bodyModelLong;
  engine::AssetRef bodyModelLongLessY;
  engine::AssetRef bodyModelEight;
  engine::AssetRef bodyAnimationControllerShort;
  engine::AssetRef bodyAnimationControllerLong;
  engine::AssetRef bodyAnimationControllerLongLessY;
  engine::AssetRef bodyAnimationControllerEight;
  std::string pathHips;
  std::string pathHipsEight;
  std::string pathArmL;
  std::string pathArmR;
  std::string pathLegL;
  std::string pathLegR;
  std::string pathHandL;
  std::string pathHandR;
  std::string pathFootL;
  std::string pathFootR;
  std::vector<engine::AssetRef> diceTextures;
  std::vector<engine::AssetRef> paintTextures;
  engine::AssetRef pipsyTemplate;
  engine::AssetRef shadowTemplate;
  // Props cloned onto bones and cubes by number, and the sock materials that replace
  // material slot 1 of two leg meshes (the mesh at path element i wears material i).
  engine::AssetRef bodyAttachementTwoShoeL;
  engine::AssetRef bodyAttachementTwoShoeR;
  engine::AssetRef bodyAttachementThreeButtons;
  engine::AssetRef bodyAttachementFiveHand;
  engine::AssetRef bodyAttachementTenHandLeft;
  engine::AssetRef bodyAttachementTenHandRight;
  engine::AssetRef bodyAttachementElevenFootLeft;
  engine::AssetRef bodyAttachementElevenFootRight;
  engine::AssetRef bodyAttachementElevenShortsLeft;
  engine::AssetRef bodyAttachementElevenShortsRight;
  engine::AssetRef bodyAttachementTweleveRing;
  engine::AssetRef bodyAttachementTweleveShortsLeft;
  engine::AssetRef bodyAttachementTweleveShortsRight;
  engine::AssetRef bodyAttachementFourteenHelmet;  // set in the scene, worn by no build
  engine::AssetRef bodyAttachementFifthteenFootLeft;
  engine::AssetRef bodyAttachementFifthteenFootRight;
  engine::AssetRef bodyAttachementEighteenWatch;
  engine::AssetRef bodyAttachementEighteenShortsLeft;
  engine::AssetRef bodyAttachementEighteenShortsRight;
  engine::AssetRef bodyAttachementTwentyWatch;
  engine::AssetRef bodyAttachementTwentyShoeL;
  engine::AssetRef bodyAttachementTwentyShoeR;
  engine::AssetRef bodyAttachementTwentyHat;
  std::vector<std::string> socksTwoPaths;
  std::vector<std::string> socksElevenPaths;
  std::vector<std::string> socksFifthteenPaths;
  std::vector<std::string> socksTwentyPaths;  // set in the scene, worn by no build
  std::vector<engine::MaterialPtr> socksTwoMaterials;
  std::vector<engine::MaterialPtr> socksElevenMaterials;
  std::vector<engine::MaterialPtr> socksFifthteenMaterials;
  std::vector<engine::MaterialPtr> socksTwentyMaterials;

  // Run-time state.
  int32_t talloTotal = 20;
  int32_t shapeTotal = 2;
  bool isCreated = false;
  TalloData tlData;
  engine::Ref<engine::Transform> rootHolder;
  engine::Ref<engine::Transform> cubeHolder;
  float centerX = 0.0f;
  engine::Ref<engine::GameObject> body;
  engine::Ref<engine::Transform> boneHip;
  std::vector<LimbOffset> limbOffsets;
  BodyAnimator bodyAnimator;
  engine::Ref<engine::GameObject> face;
  engine::Ref<engine::GameObject> pipsy;
  engine::Ref<engine::GameObject> shadow;
  engine::Bounds bounds;
  engine::Ref<TalloLipsyncAudio> audioLipsync;
};

}  // namespace Quillon::Tallo
