/*
 * Content is wrapped once, in SetContent, and kept as a list of lines; `first` is the index of the
 * top visible one. Buttons, drags and code all scroll through ScrollBy, which keeps `first` in
 * range and has Show join the visible lines into the Text.
 */
#include "engine/ui/scrolling_text.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_action.h"

namespace engine {

namespace {
const RegisterComponent<ScrollingText> REGISTER{"ScrollingText"};
const RegisterUiAction<ScrollingText> UP{"ScrollingText", "ScrollUp", &ScrollingText::ScrollUp};
const RegisterUiAction<ScrollingText> DOWN{"ScrollingText", "ScrollDown",
                                           &ScrollingText::ScrollDown};

bool IsContinuation(unsigned char c) {
  // UTF-8 bytes after the first of a character have the form 10xxxxxx.
  return (c & 0xC0) == 0x80;
}

// Byte offsets of the first `count` characters' ends.
size_t BytesOf(std::string_view text, int count) {
  size_t i = 0;
  for (int n = 0; n < count && i < text.size(); ++n) {
    // Steps over a whole character, so a cut never splits one: two characters of "aéb" end at byte
    // 3.
    ++i;
    while (i < text.size() && IsContinuation(static_cast<unsigned char>(text[i]))) ++i;
  }
  return i;
}

int CharsOf(std::string_view text) {
  int n = 0;
  for (unsigned char c : text) n += !IsContinuation(c);
  return n;
}
}  // namespace

void ScrollingText::Fields(FieldIO& io) {
  io("text", text);
  io("visibleLines", visibleLines);
  io("lineChars", lineChars);
}

void ScrollingText::State(FieldIO& io) {
  io("firstLine", first);
  io("lineCount", LineCount());
}

std::vector<std::string> ScrollingText::Wrap(std::string_view line, int width) {
  width = std::max(width, 1);
  std::vector<std::string> out;
  while (CharsOf(line) > width) {
    const size_t limit = BytesOf(line, width);
    // The search includes the byte just past the limit, so a word that fits exactly stays whole:
    // "ab cd" at width 2 gives "ab" and "cd".
    size_t cut = line.rfind(' ', limit);
    // A space at position 0 would give an empty piece, so it is treated like no space and the line
    // is cut at the limit.
    if (cut == std::string_view::npos || cut == 0) {
      out.emplace_back(line.substr(0, limit));
      line.remove_prefix(limit);
      continue;
    }
    out.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut + 1);
  }
  out.emplace_back(line);
  return out;
}

void ScrollingText::SetContent(std::string_view content) {
  lines.clear();
  size_t pos = 0;
  // With <=, empty content or a final line break yields one more empty line, which the trimming
  // below removes.
  while (pos <= content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (auto& piece : Wrap(line, lineChars)) lines.push_back(std::move(piece));
    pos = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  first = 0;
  Show();
}

int ScrollingText::MaxFirst() const {
  // 25 lines with 10 visible give 15; content shorter than the window gives 0, so it can't scroll.
  return std::max(0, LineCount() - std::max(visibleLines, 1));
}

void ScrollingText::ScrollBy(int count) {
  const int next = std::clamp(first + count, 0, MaxFirst());
  if (next == first) return;
  first = next;
  Show();
}

void ScrollingText::ScrollUp() {
  // 10 visible lines move by 9; a window of one line still moves by 1.
  ScrollBy(-std::max(visibleLines - 1, 1));
}

void ScrollingText::ScrollDown() {
  ScrollBy(std::max(visibleLines - 1, 1));
}

void ScrollingText::OnPointerDown(const PointerEventData&) {
  dragPixels = 0.0f;
}

// Dragging up brings later lines into view, a line per line's height of movement.
void ScrollingText::OnPointerDrag(const PointerEventData& data) {
  const float height = UiPlacement::Of(GetGameObject()).rect.height;
  const float linePixels = std::max(height / static_cast<float>(std::max(visibleLines, 1)), 1.0f);
  dragPixels += data.Delta.y;
  // Truncation works alike in both directions: with 30 pixels a line, 75 pixels give 2 steps and
  // 15 stay for the next event.
  const int steps = static_cast<int>(dragPixels / linePixels);
  if (steps == 0) return;
  // Steps are used up even when ScrollBy stops at an end, so dragging back responds without first
  // undoing the excess.
  dragPixels -= static_cast<float>(steps) * linePixels;
  ScrollBy(steps);
}

void ScrollingText::Show() {
  Text* shown = text.Get();
  if (!shown) return;
  std::string window;
  const int last = std::min(LineCount(), first + std::max(visibleLines, 1));
  for (int i = first; i < last; ++i) {
    if (i > first) window += '\n';
    window += lines[static_cast<size_t>(i)];
  }
  shown->SetText(std::move(window));
}

}  // namespace engine
