// Rows and columns that close up around what is hidden: a link with no page on this
// platform leaves no hole in its row, and a row with every link hidden none in its panel.
#include <gtest/gtest.h>

#include "engine/ui/centred_row.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::RectTransform;

class CentredLayout : public ::testing::Test {
 protected:
  RectTransform* Add(const char* name, GameObject* parent, glm::vec2 size) {
    GameObject* go = world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    auto* rect = go->AddComponent<RectTransform>();
    rect->SizeDelta = size;
    return rect;
  }
  static float X(const RectTransform* rect) { return rect->AnchoredPosition().x; }
  static float Y(const RectTransform* rect) { return rect->AnchoredPosition().y; }

  engine::World world;
};

TEST_F(CentredLayout, ARowCentresWhatIsShown) {
  GameObject* row = &Add("Row", nullptr, {1000, 84})->GetGameObject();
  auto* layout = row->AddComponent<engine::CentredRow>();
  layout->spacing = 20;
  RectTransform* a = Add("A", row, {200, 84});
  RectTransform* b = Add("B", row, {100, 84});
  RectTransform* c = Add("C", row, {300, 84});
  layout->Layout();
  EXPECT_FLOAT_EQ(X(a), -220);  // 640 wide in all: -320 .. 320
  EXPECT_FLOAT_EQ(X(b), -50);
  EXPECT_FLOAT_EQ(X(c), 170);
  b->GetGameObject().SetActive(false);
  layout->Layout();
  EXPECT_FLOAT_EQ(X(a), -160);
  EXPECT_FLOAT_EQ(X(c), 110);
  EXPECT_FALSE(layout->IsEmpty());
  a->GetGameObject().SetActive(false);
  c->GetGameObject().SetActive(false);
  EXPECT_TRUE(layout->IsEmpty());
}

TEST_F(CentredLayout, AColumnLeavesOutRowsWithNothingShown) {
  GameObject* panel = &Add("Panel", nullptr, {1040, 420})->GetGameObject();
  auto* column = panel->AddComponent<engine::CentredColumn>();
  column->spacing = 24;
  RectTransform* text = Add("Text", panel, {900, 130});
  RectTransform* links = Add("Links", panel, {1000, 84});
  links->GetGameObject().AddComponent<engine::CentredRow>();
  RectTransform* link = Add("Link", &links->GetGameObject(), {300, 84});
  RectTransform* actions = Add("Actions", panel, {1000, 84});
  actions->GetGameObject().AddComponent<engine::CentredRow>();
  Add("Reset", &actions->GetGameObject(), {300, 84});
  // Pivot at the bottom: its centre sits half its height higher than a middle pivot's.
  actions->Pivot = {0.5f, 0.0f};

  column->Layout();  // 130 + 24 + 84 + 24 + 84 = 346 tall: 173 .. -173
  EXPECT_FLOAT_EQ(Y(text), 108);
  EXPECT_FLOAT_EQ(Y(links), -23);
  EXPECT_FLOAT_EQ(Y(actions), -173);

  link->GetGameObject().SetActive(false);  // the row is empty: 238 tall, 119 .. -119
  column->Layout();
  EXPECT_FLOAT_EQ(Y(text), 54);
  EXPECT_FLOAT_EQ(Y(actions), -119);

  text->GetGameObject().SetActive(false);  // an inactive child takes no room either
  column->Layout();
  EXPECT_FLOAT_EQ(Y(actions), -42);
}

}  // namespace
