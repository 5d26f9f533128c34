// Tallo build steps that pin arms and legs to cubes, and the per-frame follow of the
// block and limbs after the body's animation.
#include <array>
#include <string>

#include "character/tallo.h"
#include "character/tallo_cube.h"
#include "engine/log.h"
#include "engine/object.h"

namespace Quillon::Tallo {

namespace {
constexpr const char* LEG_LEFT_PATH = "hips/LeftUpLeg";
constexpr const char* LEG_RIGHT_PATH = "hips/RightUpLeg";
constexpr const char* EIGHT_HIPS = "Eight_rig:hips/";
constexpr const char* EIGHT_LEG_LEFT = "Eight_rig:LeftTentacle01Leg";
constexpr const char* EIGHT_LEG_RIGHT = "Eight_rig:RightTentacle01Leg";
constexpr const char* EIGHT_SPINE = "Eight_rig:spine/";
// The Eight's tentacles: the left ones on its even spine bones, the right ones on odd.
constexpr std::array<const char*, 3> EIGHT_ARMS_LEFT{"Eight_rig:spine02", "Eight_rig:spine04",
                                                     "Eight_rig:spine06"};
constexpr std::array<const char*, 3> EIGHT_ARMS_RIGHT{"Eight_rig:spine01", "Eight_rig:spine03",
                                                      "Eight_rig:spine05"};
constexpr float ARM_LIFT = 0.3f;  // every Tallo but One holds its arms a little higher
constexpr float LEG_SPREAD_APART = -0.35f;
constexpr float LEG_SPREAD_JOINED = 0.2f;
constexpr float LEG_SPREAD_EIGHT = -0.25f;
constexpr float CUBE_BOTTOM = -0.5f;
constexpr float GLITCH_LIFT = 1000.0f;
constexpr float GLITCH_SECONDS = 0.05f;
}  // namespace

void Tallo::AddArms() {
  // Without any cube (the cube prefab could not be used, and said so) there is nothing
  // to hang limbs on, and no single missing cube to report.
  if (CubesDict.empty()) return;
  const TalloShapeData& shape = CurrentShape();
  TalloCube* leftCube = nullptr;
  TalloCube* rightCube = nullptr;
  for (int32_t r = 0; r < shape.Rows; ++r) {
    for (int32_t c = 0; c < shape.Cols; ++c) {
      const std::string& cell = shape.Cell(c, r);
      const bool isLeft = cell == MARKER_ARM_LEFT;
      const bool isRight = cell == MARKER_ARM_RIGHT;
      if (!isLeft && !isRight) continue;
      if (isLeft && c == 0) engine::Log::Error("[Tallo] AddArms: Col-1 is less than 0.");
      if (isRight && c + 1 >= shape.Cols) {
        engine::Log::Error("[Tallo] AddArms: Col+1 is greater than Cols.");
      }
      const int32_t key = GetCubeIndex(r, isLeft ? c - 1 : c + 1, shape.Cols);
      auto it = CubesDict.find(key);
      if (it == CubesDict.end() || !it->second) {
        engine::Log::Error("Can not find the arm. CubeDict does not contain key: " +
                           std::to_string(key));
        return;
      }
      (isLeft ? leftCube : rightCube) = it->second.Get();
    }
  }
  engine::Transform* bodyRoot = body ? &body->GetTransform() : nullptr;
  const float lift = talloNum == 1 ? 0.0f : ARM_LIFT;
  limbOffsets.push_back({bodyRoot ? bodyRoot->Find(pathArmL) : nullptr,
                         {shape.OffsetArmLeft.x + 0.5f, shape.OffsetArmLeft.y + lift, 0.0f},
                         leftCube,
                         true});
  limbOffsets.push_back({bodyRoot ? bodyRoot->Find(pathArmR) : nullptr,
                         {shape.OffsetArmRight.x - 0.5f, shape.OffsetArmRight.y + lift, 0.0f},
                         rightCube,
                         true});
}

namespace {
// The cubes standing on the leg markers of the rows below the top; false (with the
// error logged) when a marker has no cube above it.
bool FindLegCubes(const TalloShapeData& shape,
                  const std::map<int32_t, engine::Ref<TalloCube>>& cubes, TalloCube*& left,
                  TalloCube*& right, float& spread) {
  for (int32_t r = 1; r < shape.Rows; ++r) {
    for (int32_t c = 0; c < shape.Cols; ++c) {
      const std::string& cell = shape.Cell(c, r);
      const bool joined = cell == MARKER_LEGS_JOINED;
      if (!joined && cell != MARKER_LEG_LEFT && cell != MARKER_LEG_RIGHT) continue;
      const int32_t key = Tallo::GetCubeIndex(r - 1, c, shape.Cols);
      auto it = cubes.find(key);
      if (it == cubes.end() || !it->second) {
        engine::Log::Error("CubeDict does not contain key: " + std::to_string(key));
        return false;
      }
      TalloCube* cube = it->second.Get();
      if (joined) {
        left = right = cube;
        spread = LEG_SPREAD_JOINED;
        return true;
      }
      (cell == MARKER_LEG_LEFT ? left : right) = cube;
    }
  }
  return true;
}
}  // namespace

void Tallo::AddLegs() {
  // Without any cube (the cube prefab could not be used, and said so) there is nothing
  // to hang limbs on, and no single missing cube to report.
  if (CubesDict.empty()) return;
  const TalloShapeData& shape = CurrentShape();
  TalloCube* leftCube = nullptr;
  TalloCube* rightCube = nullptr;
  float spread = LEG_SPREAD_APART;
  if (shape.Rows >= 2 && !FindLegCubes(shape, CubesDict, leftCube, rightCube, spread)) return;
  engine::Transform* bodyRoot = body ? &body->GetTransform() : nullptr;
  limbOffsets.push_back({bodyRoot ? bodyRoot->Find(LEG_LEFT_PATH) : nullptr,
                         {spread + shape.OffsetLegLeft.x, CUBE_BOTTOM, 0.0f},
                         leftCube,
                         true});
  limbOffsets.push_back({bodyRoot ? bodyRoot->Find(LEG_RIGHT_PATH) : nullptr,
                         {-spread - shape.OffsetLegRight.x, CUBE_BOTTOM, 0.0f},
                         rightCube,
                         true});
}

void Tallo::AddArmsEight() {
  const TalloShapeData& shape = CurrentShape();
  std::vector<TalloCube*> leftCubes;
  std::vector<TalloCube*> rightCubes;
  for (int32_t r = 0; r < shape.Rows; ++r) {
    for (int32_t c = 0; c < shape.Cols; ++c) {
      const std::string& cell = shape.Cell(c, r);
      const bool isLeft = cell == MARKER_ARM_LEFT;
      if (!isLeft && cell != MARKER_ARM_RIGHT) continue;
      if (isLeft && c == 0) engine::Log::Error("[Tallo] AddArms: Col-1 is less than 0.");
      if (!isLeft && c + 1 >= shape.Cols) {
        engine::Log::Error("[Tallo] AddArms: Col+1 is greater than Cols.");
      }
      auto it = CubesDict.find(GetCubeIndex(r, isLeft ? c - 1 : c + 1, shape.Cols));
      (isLeft ? leftCubes : rightCubes)
          .push_back(it == CubesDict.end() ? nullptr : it->second.Get());
    }
  }
  if (leftCubes.size() < EIGHT_ARMS_LEFT.size() || rightCubes.size() < EIGHT_ARMS_RIGHT.size()) {
    // Tentacles without a marker keep their animated pose.
    engine::Log::Error(
        "[Tallo] AddArmsEight: the shape needs three arm markers on each side. Tallo=" +
        std::to_string(talloNum));
  }
  engine::Transform* bodyRoot = body ? &body->GetTransform() : nullptr;
  auto add = [&](const std::array<const char*, 3>& bones, const std::vector<TalloCube*>& cubes) {
    for (size_t k = 0; k < bones.size(); ++k) {
      const std::string path = std::string(EIGHT_HIPS) + EIGHT_SPINE + bones[k];
      limbOffsets.push_back({bodyRoot ? bodyRoot->Find(path) : nullptr,
                             {0.0f, static_cast<float>(k), 0.0f},
                             k < cubes.size() ? cubes[k] : nullptr,
                             true});
    }
  };
  add(EIGHT_ARMS_LEFT, leftCubes);
  add(EIGHT_ARMS_RIGHT, rightCubes);
}

void Tallo::AddLegsEight() {
  // Without any cube (the cube prefab could not be used, and said so) there is nothing
  // to hang limbs on, and no single missing cube to report.
  if (CubesDict.empty()) return;
  const TalloShapeData& shape = CurrentShape();
  TalloCube* leftCube = nullptr;
  TalloCube* rightCube = nullptr;
  float spread = LEG_SPREAD_EIGHT;
  if (shape.Rows >= 2 && !FindLegCubes(shape, CubesDict, leftCube, rightCube, spread)) return;
  engine::Transform* bodyRoot = body ? &body->GetTransform() : nullptr;
  limbOffsets.push_back(
      {bodyRoot ? bodyRoot->Find(std::string(EIGHT_HIPS) + EIGHT_LEG_LEFT) : nullptr,
       {spread, CUBE_BOTTOM, 0.0f},
       leftCube,
       true});
  limbOffsets.push_back(
      {bodyRoot ? bodyRoot->Find(std::string(EIGHT_HIPS) + EIGHT_LEG_RIGHT) : nullptr,
       {-spread, CUBE_BOTTOM, 0.0f},
       rightCube,
       true});
}

void Tallo::UpdateBodyAndLimbPositions() {
  engine::Transform* root = rootHolder.Get();
  engine::Transform* hip = boneHip.Get();
  if (!root || !hip) return;
  root->SetLocalRotation(hip->LocalRotation());
  root->SetLocalPosition(hip->LocalPosition() + BODY_POS_OFFSET);
  for (const LimbOffset& limb : limbOffsets) {
    engine::Transform* bone = limb.Limb.Get();
    TalloCube* cube = limb.Cube.Get();
    if (!bone || !cube) continue;
    bone->SetPosition(cube->GetTransform().Position() + limb.Offset);
  }
}

engine::Routine Tallo::HideAndShowBlockToCoverLimbGlitch() {
  engine::GameObject* model = body.Get();
  if (!model) co_return;
  engine::Ref<engine::GameObject> held = model;
  engine::Transform& t = model->GetTransform();
  t.SetPosition(t.Position() + t.Up() * GLITCH_LIFT);
  co_await engine::WaitForSeconds{GLITCH_SECONDS};
  // A rebuild meanwhile replaces the body; the new one was never lifted.
  if (engine::GameObject* still = held.Get()) {
    engine::Transform& back = still->GetTransform();
    back.SetPosition(back.Position() - back.Up() * GLITCH_LIFT);
  }
}

}  // namespace Quillon::Tallo
