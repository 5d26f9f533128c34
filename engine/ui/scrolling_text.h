#pragma once
// A text that shows a window of a longer content, a few lines at a time, and scrolls by
// a drag, by ScrollUp/ScrollDown (bound to buttons, so the keyboard and a single switch
// can scroll too) or by code. Lines longer than lineChars characters are broken at
// spaces first. The window is what the Text shows, so nothing is drawn outside it and
// no clipping is needed.
//
// Scene fields: "text" (the Text that shows the window, on this object or below it),
// "visibleLines", "lineChars". The object needs a graphic that catches the pointer to
// be dragged.

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {

class Text;

class ScrollingText : public Component, public PointerHandler {
 public:
  // Splits the content at line breaks and breaks long lines; shows its start.
  void SetContent(std::string_view content);
  void ScrollBy(int lines);
  // A page less one line, so the line at the edge stays in view.
  void ScrollUp();
  void ScrollDown();

  int FirstLine() const { return first; }
  int LineCount() const { return static_cast<int>(lines.size()); }
  int VisibleLines() const { return visibleLines; }
  const std::vector<std::string>& Lines() const { return lines; }
  // Breaks a line at spaces (or anywhere, for a longer word) into pieces of at most
  // `width` characters (UTF-8 aware).
  static std::vector<std::string> Wrap(std::string_view line, int width);

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerDrag(const PointerEventData& data) override;

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 private:
  void Show();
  int MaxFirst() const;

  Ref<Text> text;
  int visibleLines = 10;
  int lineChars = 70;
  std::vector<std::string> lines;
  int first = 0;
  float dragPixels = 0.0f;
};

}  // namespace engine
