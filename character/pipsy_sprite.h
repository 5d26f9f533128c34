#pragma once
// The numeral badge that floats above a Tallo and shows its number.

#include <cstdint>
#include <vector>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class SpriteRenderer;
}

namespace Quillon::Tallo {

class PipsySprite : public engine::Component {
 public:
  // Shows the number; a number of 0 or less hides the badge, one beyond the numerals
  // shows 1. `isStatic` has no effect.
  void Init(int32_t talloIdValue, bool isStatic);
  // Switches the numeral; a number without a numeral is reported and changes nothing.
  void ChangeNumber(int32_t newTalloId);

  int32_t TalloId() const { return talloId; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnDestroy() override;

 private:
  // Element k shows the number k + 1.
  std::vector<engine::AssetRef> numbers;
  engine::Ref<engine::SpriteRenderer> spriteRender;
  int32_t talloId = 0;
};

}  // namespace Quillon::Tallo
