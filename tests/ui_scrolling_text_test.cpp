// The scrolling text: long lines break at spaces (never inside a character), the window
// never scrolls past either end, and a page keeps one line in view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/ui/scrolling_text.h"
#include "engine/world.h"

namespace {

TEST(UiScrollingTextTest, WrapBreaksAtSpacesAndNeverInsideACharacter) {
  struct Case {
    std::string line;
    int width;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      // Six Hangul syllables of three bytes each: cut by characters, not bytes.
      {"사용기록없음", 4, {"사용기록", "없음"}},
      {"Progrès réglé", 7, {"Progrès", "réglé"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ScrollingText::Wrap(c.line, c.width), c.pieces) << c.line;
  }
}

TEST(UiScrollingTextTest, TheWindowStaysWithinTheContent) {
  engine::World world;
  engine::GameObject* go = world.CreateObject("List");
  auto* list = go->AddComponent<engine::ScrollingText>();
  nlohmann::json fields = {{"visibleLines", 3}, {"lineChars", 40}};
  engine::FieldIO io(engine::FieldIO::Mode::Read, fields, nullptr);
  list->Fields(io);
  std::string content;
  for (int i = 1; i <= 7; ++i) content += "line " + std::to_string(i) + "\r\n";
  list->SetContent(content);
  EXPECT_EQ(list->LineCount(), 7);  // the last line break adds no empty line
  EXPECT_EQ(list->Lines().front(), "line 1");
  struct Step {
    int by;
    int first;
  };
  for (const Step s : {Step{-1, 0}, Step{2, 2}, Step{10, 4}, Step{-3, 1}, Step{-100, 0}}) {
    list->ScrollBy(s.by);
    EXPECT_EQ(list->FirstLine(), s.first) << s.by;
  }
  list->ScrollDown();  // a page less one line
  EXPECT_EQ(list->FirstLine(), 2);
  list->ScrollDown();
  EXPECT_EQ(list->FirstLine(), 4);
  list->ScrollUp();
  EXPECT_EQ(list->FirstLine(), 2);
}

}  // namespace
