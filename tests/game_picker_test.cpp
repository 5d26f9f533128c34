// The item catalogue and the picker panel of item buttons.
#include "engine/scene_io.h"
#include "engine/ui/button.h"
#include "game_test_support.h"
#include "gameplay/item_picker.h"

namespace {

using Fennick::ItemData;

// One catalogue entry in scene form. Only voIndividual differs between entries, so the tests use
// it to tell one kind from another.
nlohmann::json Kind(const std::string& name) {
  return {{"spriteNormal", "art/game/star.svg"},
          {"spriteHighlight", "art/game/flower.svg"},
          {"voIndividual", name},
          {"Scales", {0.8, 0.9, 1.2}}};
}

class GamePicker : public game_test::GameScene {
 protected:
  // Takes the component from this load's own roots, not by name, so a second call in the same test
  // gets the catalogue it has just loaded.
  Fennick::ItemIndexManager* Catalogue(int kinds) {
    // An explicit array, because a default json value is null and zero kinds must still give an
    // empty list.
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < kinds; ++i) list.push_back(Kind("kind " + std::to_string(i)));
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Catalogue"},
           {"components", {{{"type", "ItemIndexManager"}, {"items", list}}}}}}}};
    auto loaded = engine::SceneIO::LoadSceneJson(world, scene, "test");
    EXPECT_EQ(loaded.errors, 0);
    return loaded.roots.front()->GetComponent<Fennick::ItemIndexManager>();
  }

  // Places the buttons 200 apart from -300: four stand at -300, -100, 100 and 300, with gaps of 80
  // between widths of 120. The panel's image and the pictures take no raycasts, which leaves the
  // taps to the buttons.
  Fennick::UIItemPanel* Panel(int buttons) {
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < buttons; ++i) {
      // The name also goes into the full path in imageHolder, so the two must stay in step.
      const std::string name = "Button " + std::to_string(i);
      children.push_back(
          {{"name", name},
           {"components",
            {{{"type", "RectTransform"},
              {"sizeDelta", {120, 120}},
              {"anchoredPosition", {-300 + 200 * i, 0}}},
             {{"type", "Image"}},
             {{"type", "Button"}},
             {{"type", "UIItem"}, {"imageHolder", "Canvas/Panel/" + name + "/Picture"}}}},
           {"children",
            {{{"name", "Picture"},
              {"components",
               {{{"type", "RectTransform"}, {"sizeDelta", {100, 100}}},
                {{"type", "Image"}, {"raycastTarget", false}}}}}}}});
    }
    children.push_back({{"name", "Burst"}, {"components", {{{"type", "ParticleSystem"}}}}});
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Canvas"},
           {"components", {{{"type", "Canvas"}}, {{"type", "RectTransform"}}}},
           {"children",
            {{{"name", "Panel"},
              {"components",
               {{{"type", "RectTransform"}, {"sizeDelta", {1000, 300}}},
                {{"type", "Image"}, {"raycastTarget", false}},
                {{"type", "UIItemPanel"}}}},
              {"children", children}}}}}}}};
    auto loaded = engine::SceneIO::LoadSceneJson(world, scene, "test");
    EXPECT_EQ(loaded.errors, 0);
    return world.Find("Canvas/Panel")->GetComponent<Fennick::UIItemPanel>();
  }
};

// Draws one full round and one more. With 4 kinds the first four draws must differ and the fifth
// must equal the first.
TEST_F(GamePicker, CatalogueHandsOutEveryKindOnceBeforeRepeatingWhateverItsSize) {
  for (int kinds : {10, 4, 1}) {
    Fennick::ItemIndexManager* catalogue = Catalogue(kinds);
    std::vector<std::string> seen;
    for (int i = 0; i < kinds; ++i) seen.push_back(catalogue->GetCurrentItem()->voIndividual);
    // Sorted in a copy, since std::unique finds only neighbouring duplicates while seen has to
    // keep the order of the draws.
    std::vector<std::string> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << kinds;
    EXPECT_EQ(catalogue->GetCurrentItem()->voIndividual, seen.front()) << kinds;
  }
  EXPECT_EQ(Catalogue(0)->GetCurrentItem(), nullptr);
  // A count of one also shows that the filled catalogues never logged this.
  EXPECT_EQ(log->Count("[ItemIndexManager] GetCurrentItem: the catalogue is empty."), 1u);
}

TEST_F(GamePicker, PanelCountsEachTapOnceAndTakesTapsAgainWhenShownAgain) {
  Fennick::UIItemPanel* panel = Panel(4);
  panel->Init();
  std::vector<std::pair<int, bool>> raised;
  panel->Event_ItemSelected.Add(this, [&](int32_t n, bool all) { raised.emplace_back(n, all); });
  ItemData kind;
  kind.spriteNormal.path = "art/game/star.svg";
  kind.Scales = {0.8f, 0.9f, 1.2f};
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE("showing " + std::to_string(showing));
    // Emptied for each showing, so the second must count from 1 again.
    raised.clear();
    panel->Show(kind, 3);
    Run(0.3f);
    // Not tappable before it has grown in.
    ASSERT_TRUE(Tap("Canvas/Panel/Button 0"));
    EXPECT_TRUE(raised.empty());
    Run(2.0f);
    // The 1.2 expected here is the third scale, matching the 3 given to Show.
    EXPECT_NEAR(world.Find("Canvas/Panel/Button 3/Picture")->GetTransform().LocalScale().x, 1.2f,
                1e-3f);
    EXPECT_FALSE(world.Find("Canvas/Panel/Burst")->ActiveSelf());
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(Tap("Canvas/Panel/Button " + std::to_string(i)));
      ASSERT_TRUE(Tap("Canvas/Panel/Button " + std::to_string(i)));  // a second tap counts nothing
    }
    // Eight taps raise four events, and only the fourth carries the flag that all are done.
    EXPECT_EQ(raised,
              (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, false}, {4, true}}));
    EXPECT_TRUE(world.Find("Canvas/Panel/Burst")->ActiveSelf());
    panel->Hide();
    Run(0.5f);
  }
}

}  // namespace
