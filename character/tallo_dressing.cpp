// Tallo build steps that dress the assembled block: the numeral badge, the shadow,
// the collider and the body's rendering settings.
#include <algorithm>
#include <limits>

#include "character/pipsy_sprite.h"
#include "character/tallo.h"
#include "engine/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/renderer.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace Quillon::Tallo {

namespace {
constexpr float PIPSY_LIFT_THREE_SEVEN = 0.3f;
constexpr float SHADOW_DROP = 0.05f;
constexpr float MODEL_SETTINGS_WAIT = 0.5f;

// Least and greatest column of the cells that pass `test`; false when none does.
template <class Test>
bool ColumnRange(const TalloShapeData& shape, Test test, int32_t& minCol, int32_t& maxCol) {
  minCol = std::numeric_limits<int32_t>::max();
  maxCol = std::numeric_limits<int32_t>::min();
  for (int32_t c = 0; c < shape.Cols; ++c) {
    for (int32_t r = 0; r < shape.Rows; ++r) {
      if (!test(shape.Cell(c, r))) continue;
      minCol = std::min(minCol, c);
      maxCol = std::max(maxCol, c);
    }
  }
  return minCol <= maxCol;
}

}  // namespace

void Tallo::AddPipsy() {
  const TalloShapeData& shape = CurrentShape();
  int32_t minCol = 0;
  int32_t maxCol = 0;
  const bool marked = ColumnRange(
      shape, [](const std::string& cell) { return cell == MARKER_BADGE; }, minCol, maxCol);
  float x = shape.OffsetPipsy.x;
  if (marked) {
    x += static_cast<float>(minCol + maxCol) / 2.0f - centerX;
  } else {
    // Without a marker the badge stands over the middle of the stance.
    engine::Log::Error("[Tallo] AddPipsy: the shape has no badge cell \"NNN\". Tallo=" +
                       std::to_string(talloNum));
  }
  float y = static_cast<float>(shape.Rows - 1) + shape.OffsetPipsy.y;
  if (talloNum == 3 || talloNum == 7) y += PIPSY_LIFT_THREE_SEVEN;

  pipsy.Reset();
  engine::Transform* root = rootHolder.Get();
  if (!root) return;
  engine::GameObject* clone = CloneUnder(GetWorld(), pipsyTemplate, *root, {x, y, -0.5f});
  pipsy = clone;
  if (!clone) return;
  if (auto* sprite = clone->GetComponent<PipsySprite>()) {
    sprite->Init(talloNum, true);
  } else {
    engine::Log::Error("[Tallo] AddPipsy: the badge template has no PipsySprite. Template=" +
                       pipsyTemplate.path);
  }
}

void Tallo::AddShadow() {
  const TalloShapeData& shape = CurrentShape();
  int32_t minCol = 0;
  int32_t maxCol = 0;
  // Every cube cell holds a 0 or a 1 in its colour code, so this spans all cubes.
  if (!ColumnRange(
          shape,
          [](const std::string& cell) {
            return cell.find('0') != std::string::npos || cell.find('1') != std::string::npos;
          },
          minCol, maxCol)) {
    minCol = maxCol = 0;
  }
  shadow = CloneUnder(GetWorld(), shadowTemplate, GetTransform(), glm::vec3(0.0f));
  engine::GameObject* clone = shadow.Get();
  if (!clone) return;
  engine::Transform& t = clone->GetTransform();
  // Scaled by the Tallo's x scale here and again as its child.
  t.SetLocalScale({static_cast<float>(maxCol - minCol + 1) * GetTransform().LocalScale().x, 1, 1});
  const glm::vec3 world = t.Position();
  t.SetPosition({bounds.center.x, world.y - SHADOW_DROP, world.z});
}

void Tallo::AddCollider() {
  const TalloShapeData& shape = CurrentShape();
  engine::GameObject* holder = GetWorld().CreateObject(COLLIDER_HOLDER_NAME, &GetTransform());
  engine::Transform& t = holder->GetTransform();
  t.SetLocalPosition(glm::vec3(0.0f));
  auto* collider = holder->AddComponent<engine::BoxCollider>();
  collider->Size = {static_cast<float>(shape.Cols - 1), static_cast<float>(shape.Rows - 1), 1.0f};
  collider->Center = {0.0f, static_cast<float>(shape.Rows - 1) * 0.5f, 0.0f};
  const glm::vec3 world = t.Position();
  t.SetPosition({bounds.center.x, world.y, world.z});
}

engine::Routine Tallo::UpdateModelSettings() {
  if (engine::GameObject* model = body.Get()) {
    for (engine::Renderer* renderer : model->GetComponentsInChildren<engine::Renderer>(true)) {
      renderer->CastShadows = engine::ShadowCasting::Off;
      renderer->ReceiveShadows = false;
      renderer->LightProbes = engine::ProbeUsage::Off;
      renderer->ReflectionProbes = engine::ProbeUsage::Off;
    }
  }
  co_await engine::WaitForSeconds{MODEL_SETTINGS_WAIT};
}

}  // namespace Quillon::Tallo
