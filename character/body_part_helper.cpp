/*
 * Copies the body-part settings of a scene component into statics, so that other code can read
 * them without a reference to the component. OnCreate or OnEnable, whichever runs first, calls
 * ConvertToStatic, so the settings must have come in through Fields by then. GetFace looks faces
 * up through FacesOf, the same table that ConvertToStatic fills the lists by. Until an instance
 * has converted, the lists are empty and GetFace logs an error and returns an empty reference.
 */
#include "character/body_part_helper.h"

#include <string>

#include "engine/component_registry.h"
#include "engine/log.h"

namespace {
const engine::RegisterComponent<BodyPartHelper> REGISTER{"BodyPartHelper", "BodyPartHelper"};

// "faces01" to "faces10".
std::string FacesFieldName(size_t index) {
  const size_t number = index + 1;
  return std::string("faces") + (number < 10 ? "0" : "") + std::to_string(number);
}
}  // namespace

// The head size serves directly as the index into the Tallo's list, so each list in the scene must
// follow the order of the HEAD_SIZE values.
engine::AssetRef BodyPartHelper::GetFace(int32_t talloId, BodyData::HEAD_SIZE size) {
  const FaceList* faces = FacesOf(talloId);
  if (!faces) {
    engine::Log::Error("Did not find a face, talloId=" + std::to_string(talloId));
    return {};
  }
  const auto element = static_cast<size_t>(size);
  // The lists are scene data and can be too short: a list of two faces has elements 0 and 1, so
  // element 2 is refused here.
  if (element >= faces->size()) {
    engine::Log::Error("[BodyPartHelper] GetFace: the faces of talloId=" + std::to_string(talloId) +
                       " have no element " + std::to_string(element) + ".");
    return {};
  }
  return (*faces)[element];
}

BodyPartHelper::FaceList* BodyPartHelper::FacesOf(int32_t talloId) {
  // The table holds the addresses of the lists, not copies, so it stays right when ConvertToStatic
  // replaces their contents. Its order ties number to list: talloId 10 takes index 9, which is
  // FACES_10.
  static const std::array<FaceList*, FACE_NUMBERS> ALL{&FACES_01, &FACES_02, &FACES_03, &FACES_04,
                                                       &FACES_05, &FACES_06, &FACES_07, &FACES_08,
                                                       &FACES_09, &FACES_10};
  // The range is tested before the subtraction, because talloId 0 would otherwise become -1 and
  // then a huge index.
  if (talloId < 1 || talloId > static_cast<int32_t>(FACE_NUMBERS)) return nullptr;
  return ALL[static_cast<size_t>(talloId - 1)];
}

void BodyPartHelper::OnCreate() {
  ConvertToStatic();
}

void BodyPartHelper::OnEnable() {
  ConvertToStatic();
}

void BodyPartHelper::ConvertToStatic() {
  // The flag belongs to the instance, so a second component still copies its own fields and
  // replaces what the first one published. Fields changed after the copy do not reach the statics.
  if (convertedToStatic) return;
  convertedToStatic = true;
  CUBE_TEMPLATE = cubeTemplate;
  TARGET_CUBE_TEMPLATE = targetCubeTemplate;
  BODY_TEMPLATE = bodyTemplate;
  BODY_LONGARMS_TEMPLATE = bodyLongArmsTemplate;
  BODY_EIGHT_TEMPLATE = bodyEightTemplate;
  BODY_Y_OFFSET = bodyYOffset;
  SHADOW_TEMPLATE = shadowTemplate;
  PIPSY_TEMPLATE = pipsyTemplate;
  RUNTIME_ANIMATOR = animator;
  RUNTIME_ANIMATOR_LONG = animatorLongarms;
  RUNTIME_ANIMATOR_08 = animator08;
  HIPS_PATH = hipsPath;
  SPINE_PATH = spinePath;
  CHEST_PATH = chestPath;
  ARM_LEFT_PATH = armLeftPath;
  ARM_RIGHT_PATH = armRightPath;
  HAND_LEFT_PATH = handLeftPath;
  HAND_RIGHT_PATH = handRightPath;
  LEG_LEFT_PATH = legLeftPath;
  LEG_RIGHT_PATH = legRightPath;
  FOOT_LEFT_PATH = footLeftPath;
  FOOT_RIGHT_PATH = footRightPath;
  DICE_TEXTURES = diceTextures;
  FOOT_02_LEFT = foot02Left;
  FOOT_02_RIGHT = foot02Right;
  BUTTONS_03 = buttons03;
  HAND_05_LEFT = hand05Left;
  HAND_10_LEFT = hand10Left;
  HAND_10_RIGHT = hand10Right;
  // FacesOf cannot return null here, since i + 1 runs from 1 to FACE_NUMBERS, the range it
  // accepts.
  for (size_t i = 0; i < FACE_NUMBERS; ++i) {
    *FacesOf(static_cast<int32_t>(i + 1)) = faces[i];
  }
}

void BodyPartHelper::Fields(engine::FieldIO& io) {
  io("cubeTemplate", cubeTemplate);
  io("targetCubeTemplate", targetCubeTemplate);
  io("bodyTemplate", bodyTemplate);
  io("bodyLongArmsTemplate", bodyLongArmsTemplate);
  io("bodyEightTemplate", bodyEightTemplate);
  io("bodyYOffset", bodyYOffset);
  io("shadowTemplate", shadowTemplate);
  io("pipsyTemplate", pipsyTemplate);
  io("animator", animator);
  io("animatorLongarms", animatorLongarms);
  io("animator08", animator08);
  io("hipsPath", hipsPath);
  io("spinePath", spinePath);
  io("chestPath", chestPath);
  io("armLeftPath", armLeftPath);
  io("armRightPath", armRightPath);
  io("handLeftPath", handLeftPath);
  io("handRightPath", handRightPath);
  io("legLeftPath", legLeftPath);
  io("legRightPath", legRightPath);
  io("footLeftPath", footLeftPath);
  io("footRightPath", footRightPath);
  io("legUpLeftPath", legUpLeftPath);
  io("legUpRightPath", legUpRightPath);
  io("diceTextures", diceTextures);
  io("foot02Left", foot02Left);
  io("foot02Right", foot02Right);
  io("buttons03", buttons03);
  io("hand05Left", hand05Left);
  io("hand10Left", hand10Left);
  io("hand10Right", hand10Right);
  // The face lists are separate fields in the scene data, so each one needs its numbered key.
  for (size_t i = 0; i < FACE_NUMBERS; ++i) io(FacesFieldName(i), faces[i]);
}

void BodyPartHelper::State(engine::FieldIO& io) {
  io("convertedToStatic", convertedToStatic);
}
