/*
 * Holds each setting twice: a private member that Fields exchanges with the scene, and a public
 * static of the same meaning that other code reads. ConvertToStatic is the only bridge between the
 * two, so a new setting needs a member, a static, a line in Fields and a line in ConvertToStatic.
 * The face lists are the exception: their statics are private and are reached through GetFace,
 * which checks the number and the head size.
 */
#pragma once
// Publishes the scene's body-part set-up as statics: templates, animator controllers,
// prop templates, face templates and the bone paths below a body's root. Each instance
// copies its fields once, when it is first created or enabled.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "character/body_data.h"
#include "engine/fields.h"
#include "engine/object.h"

class BodyPartHelper : public engine::Component {
 public:
  // Sizes both the faces array and the table in FacesOf. Raising it also needs a further FACES
  // list and its entry in that table; a missing entry would be a null pointer that ConvertToStatic
  // writes through.
  static constexpr size_t FACE_NUMBERS = 10;

  // The statics are inline, so the whole program shares one copy without a definition in a source
  // file. They start empty and keep their values when the component that filled them is gone.
  inline static engine::AssetRef CUBE_TEMPLATE;
  inline static engine::AssetRef TARGET_CUBE_TEMPLATE;
  inline static engine::AssetRef BODY_TEMPLATE;
  inline static engine::AssetRef BODY_LONGARMS_TEMPLATE;
  inline static engine::AssetRef BODY_EIGHT_TEMPLATE;
  // Reads as 0 until an instance has converted, which looks the same as a real offset of 0.
  inline static float BODY_Y_OFFSET = 0.0f;
  inline static engine::AssetRef SHADOW_TEMPLATE;
  inline static engine::AssetRef PIPSY_TEMPLATE;
  inline static engine::AssetRef RUNTIME_ANIMATOR;
  inline static engine::AssetRef RUNTIME_ANIMATOR_LONG;
  inline static engine::AssetRef RUNTIME_ANIMATOR_08;
  // The paths are empty strings until an instance has converted, so take them only after that.
  inline static std::string HIPS_PATH;
  inline static std::string SPINE_PATH;
  inline static std::string CHEST_PATH;
  inline static std::string ARM_LEFT_PATH;
  inline static std::string ARM_RIGHT_PATH;
  inline static std::string HAND_LEFT_PATH;
  inline static std::string HAND_RIGHT_PATH;
  inline static std::string LEG_LEFT_PATH;
  inline static std::string LEG_RIGHT_PATH;
  inline static std::string FOOT_LEFT_PATH;
  inline static std::string FOOT_RIGHT_PATH;
  inline static std::vector<engine::AssetRef> DICE_TEXTURES;
  inline static engine::AssetRef FOOT_02_LEFT;
  inline static engine::AssetRef FOOT_02_RIGHT;
  inline static engine::AssetRef BUTTONS_03;
  inline static engine::AssetRef HAND_05_LEFT;
  inline static engine::AssetRef HAND_10_LEFT;
  inline static engine::AssetRef HAND_10_RIGHT;

  // The face template of Tallo 1 to 10 in that head size; empty (logged) otherwise.
  static engine::AssetRef GetFace(int32_t talloId, BodyData::HEAD_SIZE size);

  void Fields(engine::FieldIO& io) override;
  // Carries just the conversion flag; the statics themselves are not part of the state.
  void State(engine::FieldIO& io) override;

 protected:
  // Both hooks end in ConvertToStatic, and its flag turns the second call into a no-op.
  void OnCreate() override;
  void OnEnable() override;

 private:
  using FaceList = std::vector<engine::AssetRef>;

  // The static face list of Tallo 1 to 10, null for any other number.
  static FaceList* FacesOf(int32_t talloId);
  void ConvertToStatic();

  // One list for each Tallo number, indexed by head size.
  inline static FaceList FACES_01;
  inline static FaceList FACES_02;
  inline static FaceList FACES_03;
  inline static FaceList FACES_04;
  inline static FaceList FACES_05;
  inline static FaceList FACES_06;
  inline static FaceList FACES_07;
  inline static FaceList FACES_08;
  inline static FaceList FACES_09;
  inline static FaceList FACES_10;

  // Set in the scene.
  engine::AssetRef cubeTemplate;
  engine::AssetRef targetCubeTemplate;
  engine::AssetRef bodyTemplate;
  engine::AssetRef bodyLongArmsTemplate;
  engine::AssetRef bodyEightTemplate;
  float bodyYOffset = 0.0f;
  engine::AssetRef shadowTemplate;
  engine::AssetRef pipsyTemplate;
  engine::AssetRef animator;
  engine::AssetRef animatorLongarms;
  engine::AssetRef animator08;
  std::string hipsPath;
  std::string spinePath;
  std::string chestPath;
  std::string armLeftPath;
  std::string armRightPath;
  std::string handLeftPath;
  std::string handRightPath;
  std::string legLeftPath;
  std::string legRightPath;
  std::string footLeftPath;
  std::string footRightPath;
  std::string legUpLeftPath;
  std::string legUpRightPath;
  std::vector<engine::AssetRef> diceTextures;
  engine::AssetRef foot02Left;
  engine::AssetRef foot02Right;
  engine::AssetRef buttons03;
  engine::AssetRef hand05Left;
  engine::AssetRef hand10Left;
  engine::AssetRef hand10Right;
  // Counted from 0, unlike the Tallo numbers: element 0 belongs to Tallo 1.
  std::array<FaceList, FACE_NUMBERS> faces;  // "faces01" to "faces10"

  // Not static on purpose of the copy rule: each instance publishes once, and the last one to
  // convert determines the statics.
  bool convertedToStatic = false;
};
