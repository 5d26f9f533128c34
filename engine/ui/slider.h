#pragma once
// A slider: a value between MinValue and MaxValue that the pointer sets by pressing and
// dragging along the slider. The value is always clamped to the range and, with
// WholeNumbers, rounded to the nearest whole number (halves to the even neighbour:
// 0.5 gives 0, 1.5 gives 2). A change raises OnValueChanged with the new value, then
// runs the scene's calls ("onValueChanged", see ui_action.h).
//
// Visuals: the fill rectangle's anchors span from the start of its parent to the value,
// the handle's anchors sit at the value; the pointer is measured along the handle's
// parent (the slide area), else the fill's parent, else the slider's own rectangle.
//
// Scene fields: "minValue", "maxValue", "wholeNumbers", "value", "direction"
// ("LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"), "fillRect",
// "handleRect", "onValueChanged", and the selectable fields.

#include <span>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_action.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
std::span<const std::string_view> EnumNames(SliderDirection);

class Slider : public Selectable {
 public:
  SliderDirection Direction = SliderDirection::LeftToRight;
  Ref<RectTransform> FillRect;
  Ref<RectTransform> HandleRect;
  Event<float> OnValueChanged;

  float MinValue() const { return minValue; }
  float MaxValue() const { return maxValue; }
  bool WholeNumbers() const { return wholeNumbers; }
  // Changing the range or the rounding re-clamps the value (and reports a change).
  void SetMinValue(float value);
  void SetMaxValue(float value);
  void SetWholeNumbers(bool value);

  float Value() const { return value; }
  void SetValue(float newValue);
  void SetValueWithoutNotify(float newValue);
  // 0 at MinValue, 1 at MaxValue.
  float NormalizedValue() const;
  void SetNormalizedValue(float fraction);

  // The value clamped to the range and rounded as the slider would store it.
  float Constrain(float candidate) const;

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerDrag(const PointerEventData& data) override;

  void Fields(FieldIO& io) override;

 protected:
  void OnEnable() override;

 private:
  void Set(float newValue, bool notify);
  void UpdateVisuals();
  void SetFromPointer(glm::vec2 screenPoint);

  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  float value = 0.0f;
  std::vector<UiCall> onValueChangedCalls;
};

}  // namespace engine
