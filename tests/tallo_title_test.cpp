// The title screen's Tallos and its music.
#include <algorithm>

#include "character/tallo.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/frontend_test_support.h"
#include "tests/render/screen_check.h"

namespace {

class TitleTallosTest : public frontend_test::FrontEnd {
 protected:
  // Everything the Tallo draws, on the screen, with room for a waving arm.
  static engine::Rect ScreenRectOf(Quillon::Tallo::Tallo& tallo, const engine::Camera& camera) {
    engine::Bounds b = Quillon::Tallo::Tallo::GetBounds(tallo.GetGameObject());
    b.size += glm::vec3(0.3f, 0.2f, 0.0f) * tallo.GetTransform().LossyScale().x;
    return screen_test::ScreenRectOfBounds(camera, b);
  }
};

// A counting game's title shows Tallos 1 to 5 from left to right, each on its own, none
// under the Play button or the grown-ups button, all inside the screen, at every shape.
TEST_F(TitleTallosTest, LineUpOneToFiveInOrderClearOfEachOtherAndTheButtons) {
  for (const glm::ivec2 size : screen_test::Shapes()) {
    const std::string shape = screen_test::ShapeName(size);
    engine::Screen::SetSize(size);
    Open("Title");
    Run(2.5f);  // the buttons have grown in
    engine::LayoutUi(world);
    const engine::Camera* camera = engine::Camera::Main(world);
    ASSERT_NE(camera, nullptr);
    std::vector<std::pair<int, engine::Rect>> tallos;
    for (engine::Transform* child : world.Find("Tallos")->GetTransform().Children()) {
      auto* tallo = child->GetGameObject().GetComponent<Quillon::Tallo::Tallo>();
      ASSERT_NE(tallo, nullptr);
      tallos.emplace_back(tallo->TalloNum(), ScreenRectOf(*tallo, *camera));
    }
    std::sort(tallos.begin(), tallos.end(), [](const auto& a, const auto& b) {
      return a.second.x + a.second.width * 0.5f < b.second.x + b.second.width * 0.5f;
    });
    ASSERT_EQ(tallos.size(), 5u) << shape;
    const std::vector<engine::Rect> buttons = {
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Play")),
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Grown-ups"))};
    for (size_t i = 0; i < tallos.size(); ++i) {
      const auto& [number, rect] = tallos[i];
      const std::string what = shape + " Tallo " + std::to_string(number);
      EXPECT_EQ(number, static_cast<int>(i) + 1) << shape << ": out of order";
      EXPECT_TRUE(screen_test::Inside(rect, size, 1.0f))
          << what << " " << screen_test::Describe(rect);
      for (const engine::Rect& b : buttons) {
        EXPECT_LE(screen_test::OverlapArea(rect, b), 0.0f)
            << what << " " << screen_test::Describe(rect) << " under a button "
            << screen_test::Describe(b);
      }
      for (size_t j = i + 1; j < tallos.size(); ++j) {
        EXPECT_LE(screen_test::OverlapArea(rect, tallos[j].second), 0.0f)
            << what << " overlaps Tallo " << tallos[j].first;
      }
    }
    world.UnloadAllScenes();
  }
}

// The title's music loop plays through the playlists, so the music switch governs it,
// with the intro over it; it stops when the title goes.
TEST_F(TitleTallosTest, TitleMusicLoopsUnderTheIntroAndFollowsTheMusicSwitch) {
  Open("Title");
  EXPECT_TRUE(audio.IsPlaylistPlaying("music_title"));
  Run(1.0f);
  size_t intros = 0;
  for (const auto& e : Entries(engine::AudioManager::SECTION, "group", "sfx_title_intro")) {
    intros += e.value("event", "") == "play";
  }
  EXPECT_EQ(intros, 1u);
  EXPECT_TRUE(audio.IsPlaylistPlaying("music_title"));
  Fennick::ManagerGame::MuteMusic(0);
  EXPECT_TRUE(audio.ArePlaylistsMuted());
  Fennick::ManagerGame::MuteMusic(1);
  EXPECT_FALSE(audio.ArePlaylistsMuted());
  Open("Sample");
  EXPECT_FALSE(audio.IsPlaylistPlaying("music_title"));
}

}  // namespace
