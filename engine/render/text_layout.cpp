/*
 * Decodes UTF-8 and breaks text into lines with a width function from the caller. BreakLines
 * splits at newlines, BreakParagraph fills each line with as many words as fit, and BreakWord cuts
 * a word that is too wide alone. Finished lines are appended to one shared list in reading order.
 */
#include "engine/render/text_layout.h"

#include <algorithm>

namespace engine {

size_t Utf8SequenceLength(unsigned char lead) {
  // The leading one bits give the length. Continuation bytes (0x80 to 0xBF) and 0xF8 and above
  // match no pattern and count as 1.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t len = Utf8SequenceLength(lead);
    if (len == 1) {
      out.push_back(lead < 0x80 ? lead : 0xFFFD);
      ++i;
      continue;
    }
    if (i + len > text.size()) {
      out.push_back(0xFFFD);
      break;
    }
    // The mask keeps the lead byte's payload: for length 2 it is 0x1F, so C3 A9 gives 3, then 3 <<
    // 6 | 0x29 = U+00E9.
    char32_t cp = lead & (0x7F >> len);
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad sequence only the lead is skipped, so the byte that broke it is decoded on its
    // own.
    i += ok ? len : 1;
  }
  return out;
}

namespace {

// Breaks one word that is too wide on its own between characters.
void BreakWord(std::string_view word, float wrapWidth, const LineMeasure& measure,
               std::vector<std::string>& lines) {
  std::string current;
  size_t i = 0;
  while (i < word.size()) {
    size_t len = std::min(Utf8SequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
    std::string next = current + std::string(word.substr(i, len));
    // A line takes at least one character, even one wider than the wrap width.
    if (!current.empty() && measure(next) > wrapWidth) {
      lines.push_back(current);
      current = std::string(word.substr(i, len));
    } else {
      current = std::move(next);
    }
    i += len;
  }
  lines.push_back(current);
}

void BreakParagraph(std::string_view paragraph, float wrapWidth, const LineMeasure& measure,
                    std::vector<std::string>& lines) {
  if (wrapWidth <= 0.0f || measure(paragraph) <= wrapWidth) {
    lines.emplace_back(paragraph);
    return;
  }
  std::string current;
  size_t pos = 0;
  // Running up to and including the size handles the last word: in \"ab cd\" the words start at 0
  // and 3, then pos becomes 6 and the loop ends.
  while (pos <= paragraph.size()) {
    size_t space = paragraph.find(' ', pos);
    if (space == std::string_view::npos) space = paragraph.size();
    std::string_view word = paragraph.substr(pos, space - pos);
    std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
    if (measure(candidate) <= wrapWidth) {
      current = std::move(candidate);
    } else {
      if (!current.empty()) lines.push_back(current);
      current.clear();
      if (measure(word) > wrapWidth) {
        BreakWord(word, wrapWidth, measure, lines);
        // The last piece of a broken word becomes the open line again, so that following words can
        // join it.
        current = lines.back();
        lines.pop_back();
      } else {
        current = std::string(word);
      }
    }
    pos = space + 1;
  }
  lines.push_back(current);
}

}  // namespace

std::vector<std::string> BreakLines(std::string_view text, float wrapWidth,
                                    const LineMeasure& measure) {
  std::vector<std::string> lines;
  size_t pos = 0;
  // Each newline starts another paragraph, even an empty one: \"a\\n\" gives \"a\" and \"\", and
  // empty text gives one empty line.
  while (true) {
    size_t nl = text.find('\n', pos);
    std::string_view paragraph =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    BreakParagraph(paragraph, wrapWidth, measure, lines);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

}  // namespace engine
