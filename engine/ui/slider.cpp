/*
 * The setters and the pointer all end in Set, which constrains the value, stores it, moves the
 * fill and handle, and only then notifies. Fields stores the scene's numbers as they are; OnEnable
 * then passes the value through Set without raising a change.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace engine {

namespace {
const RegisterComponent<Slider> REGISTER{"Slider"};

bool Vertical(SliderDirection d) {
  return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom;
}
bool Reversed(SliderDirection d) {
  return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

std::span<const std::string_view> EnumNames(SliderDirection) {
  static constexpr std::array<std::string_view, 4> NAMES = {"LeftToRight", "RightToLeft",
                                                            "BottomToTop", "TopToBottom"};
  return NAMES;
}

float Slider::Constrain(float candidate) const {
  // The limits may be given in descending order, while std::clamp needs them ascending.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  float v = std::isnan(candidate) ? lo : std::clamp(candidate, lo, hi);
  // nearbyint follows the default rounding mode: halves go to the even neighbour.
  if (wholeNumbers) v = std::nearbyint(v);
  return v;
}

void Slider::Set(float newValue, bool notify) {
  const float v = Constrain(newValue);
  const bool changed = v != value;
  value = v;
  // Runs even for an unchanged value, because the range may have moved: raising the maximum from 1
  // to 2 at value 1 puts the handle in the middle without any event.
  UpdateVisuals();
  if (!changed || !notify) return;
  // A handler may destroy this slider, so the token is taken before raising and checked before
  // members are used again.
  const AliveToken self = GetAliveToken();
  OnValueChanged.Raise(v);
  if (IsAlive(self)) UiActions::Invoke(onValueChangedCalls, *this, v);
}

void Slider::SetValue(float newValue) {
  Set(newValue, true);
}
void Slider::SetValueWithoutNotify(float newValue) {
  Set(newValue, false);
}

void Slider::SetMinValue(float v) {
  minValue = v;
  Set(value, true);
}

void Slider::SetMaxValue(float v) {
  maxValue = v;
  Set(value, true);
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers = v;
  Set(value, true);
}

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  // Descending limits work too: from 10 to 0, value 8 gives -2 / -10 = 0.2.
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
  const int axis = Vertical(Direction) ? 1 : 0;
  const float t = NormalizedValue();
  // Anchors count from the left or bottom, so reversed directions mirror the fraction: 0.3 from
  // right to left sits at 0.7 and the fill spans 0.7 to 1.
  const float at = Reversed(Direction) ? 1.0f - t : t;
  if (RectTransform* fill = FillRect.Get()) {
    glm::vec2 lo(0.0f);
    glm::vec2 hi(1.0f);
    if (Reversed(Direction)) {
      lo[axis] = at;
    } else {
      hi[axis] = at;
    }
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = HandleRect.Get()) {
    glm::vec2 lo(0.0f);
    glm::vec2 hi(1.0f);
    // Equal anchors on the sliding axis leave the handle's length there to its SizeDelta; on the
    // other axis it stretches with the parent.
    lo[axis] = hi[axis] = at;
    handle->SetAnchors(lo, hi);
  }
}

void Slider::SetFromPointer(glm::vec2 screenPoint) {
  const GameObject* area = &GetGameObject();
  // The handle's anchors are fractions of its parent, so measuring the pointer there brings the
  // handle to the pointer.
  if (RectTransform* handle = HandleRect.Get(); handle && handle->GetTransform().Parent()) {
    area = &handle->GetTransform().Parent()->GetGameObject();
  } else if (RectTransform* fill = FillRect.Get(); fill && fill->GetTransform().Parent()) {
    area = &fill->GetTransform().Parent()->GetGameObject();
  }
  const Rect r = RectTransform::LocalRectOf(*area);
  const glm::vec3 local =
      area->GetTransform().InverseTransformPoint({screenPoint, area->GetTransform().Position().z});
  const int axis = Vertical(Direction) ? 1 : 0;
  // Local coordinates start at the pivot: a 100 wide area with a centred pivot begins at -50, so
  // local 0 gives 0.5.
  const float start = axis == 0 ? r.x : r.y;
  const float length = axis == 0 ? r.width : r.height;
  // An area without length, or a point that has no finite local position, leaves the value alone.
  if (length <= 0.0f || !std::isfinite(local[axis])) return;
  float t = std::clamp((local[axis] - start) / length, 0.0f, 1.0f);
  if (Reversed(Direction)) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (IsInteractable()) SetFromPointer(data.Position);
}

void Slider::OnPointerDrag(const PointerEventData& data) {
  if (IsInteractable() && IsPressed()) SetFromPointer(data.Position);
}

void Slider::OnEnable() {
  Set(value, false);
}

void Slider::Fields(FieldIO& io) {
  Selectable::Fields(io);
  io("minValue", minValue);
  io("maxValue", maxValue);
  io("wholeNumbers", wholeNumbers);
  io("value", value);
  io("direction", Direction);
  io("fillRect", FillRect);
  io("handleRect", HandleRect);
  io("onValueChanged", onValueChangedCalls);
}

}  // namespace engine
