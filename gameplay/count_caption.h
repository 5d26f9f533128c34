#pragma once
// The numeral of each count, shown big and bright beside or above the Tallo for about a
// second. It is placed from the Tallo's on-screen bounds so that it never covers the
// Tallo (face, badge, props, limbs), the figures, their targets or the controls named in
// `keepClear`; where nothing fits at full size it shrinks. The stored setting
// "COUNT_CAPTIONS" (1 by default, 0 switches it off) is read by the game manager.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/render/render_frame.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine

namespace Quillon::Tallo {
class Tallo;
}

namespace Fennick {

class CountingItemGroup;

class CountCaption : public engine::Component {
 public:
  // Where a caption of `size` pixels goes on a screen of `screen`: the free place nearest
  // to just above the Tallo, `gap` pixels clear of the Tallo and of every rectangle in
  // `keepClear`, inside the screen. The scale is below 1 when it fits only smaller; the
  // smallest scale tried when it fits nowhere.
  struct Placement {
    glm::vec2 centre{0.0f};
    float scale = 1.0f;
  };
  static Placement Choose(const engine::Rect& tallo, glm::vec2 size,
                          const std::vector<engine::Rect>& keepClear, glm::vec2 screen, float gap);

  // Shows the number beside the Tallo, clear of the group's figures and targets.
  void Show(int32_t number, Quillon::Tallo::Tallo& tallo, const CountingItemGroup* group,
            engine::Camera* camera);
  // Places a caption on show again (the Tallo changed its shape).
  void Place(Quillon::Tallo::Tallo& tallo, const CountingItemGroup* group, engine::Camera* camera);
  void Hide();
  bool IsShowing() const;
  // The screen rectangle the caption takes once it has popped up.
  const engine::Rect& ShownRect() const { return shownRect; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  std::vector<engine::Rect> KeepClear(const CountingItemGroup* group,
                                      const engine::Camera& camera) const;

  engine::Ref<engine::Text> text;
  engine::Ref<engine::Text> shadowText;  // optional: the same numeral behind, for contrast
  std::vector<engine::Ref<engine::GameObject>> keepClear;  // controls it never covers
  float showDuration = 1.0f;
  float popScale = 1.25f;
  float gap = 12.0f;  // pixels at 1280 x 720 between the numeral and what it keeps clear of
  float shownScale = 1.0f;
  engine::Rect shownRect;
};

}  // namespace Fennick
