#pragma once
// The layout of a UI object inside its parent's rectangle.
//
// Units: a canvas lays its children out in canvas units (reference pixels); the
// canvas's own transform carries the scale to screen pixels, so every UI object's
// world position is its pivot's position on the screen in pixels (origin bottom-left,
// y up). Moving a UI object's transform therefore moves it on the screen, and a layout
// keeps that move as a new anchored position.
//
// Layout of one object in its parent's rectangle P (in the parent's local space):
//   anchor points  A0 = P.min + AnchorMin * P.size,  A1 = P.min + AnchorMax * P.size
//   size           (A1 - A0) + SizeDelta
//   pivot position A0 + (A1 - A0) * Pivot + AnchoredPosition  (the local position)
// so equal anchors place a fixed-size rectangle, and anchors (0, 0) - (1, 1) with a
// zero SizeDelta stretch it over the whole parent.
//
// An object under a canvas without a RectTransform is placed by its transform alone
// and counts as a 100 x 100 rectangle around its origin.
//
// Scene fields: "anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition".

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/render/render_frame.h"

namespace engine {

class RectTransform : public Component {
 public:
  static constexpr float DEFAULT_SIZE = 100.0f;

  glm::vec2 AnchorMin{0.5f};
  glm::vec2 AnchorMax{0.5f};
  glm::vec2 Pivot{0.5f};
  glm::vec2 SizeDelta{DEFAULT_SIZE};

  // The pivot's offset from the anchors' reference point. Reflects moves of the
  // transform made since the last layout.
  glm::vec2 AnchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 value);
  // Sets both anchors (e.g. (0, 0) and (1, 1) with SizeDelta 0 to fill the parent).
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    AnchorMin = min;
    AnchorMax = max;
  }

  // The rectangle in the object's own local space as of the last layout: its origin is
  // the pivot.
  const Rect& LocalRect() const { return localRect; }
  glm::vec2 Size() const { return {localRect.width, localRect.height}; }

  // Places the object in its parent's local rectangle and returns its own local
  // rectangle; called by the UI layout, parents before children.
  const Rect& Layout(const Rect& parentRect);

  // The local rectangle of any UI object (the default one without a RectTransform).
  static Rect LocalRectOf(const GameObject& object);
  // The screen rectangle (pixels) around the object's local rectangle, and its centre.
  static Rect ScreenRectOf(const GameObject& object);
  static glm::vec2 ScreenCentreOf(const GameObject& object);
  // Whether the screen point falls inside the object's (possibly rotated or scaled)
  // rectangle. A rectangle scaled to nothing contains no point.
  static bool ContainsScreenPoint(const GameObject& object, glm::vec2 point);

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 private:
  friend class Canvas;  // sets the canvas's own rectangle, which is the screen

  glm::vec2 anchoredPosition{0.0f};
  Rect localRect{-DEFAULT_SIZE * 0.5f, -DEFAULT_SIZE * 0.5f, DEFAULT_SIZE, DEFAULT_SIZE};
  // Where the last layout put the pivot, and the anchor reference point it used: a
  // local position that differs from lastPlaced was moved by someone else.
  glm::vec2 lastAnchorReference{0.0f};
  glm::vec2 lastPlaced{0.0f};
  bool placed = false;
};

}  // namespace engine
