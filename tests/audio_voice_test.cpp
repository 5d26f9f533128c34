// The Tallos' voices: lip-sync clips and player, the English and localized voice
// components, the narrator, and the Row scene speaking.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "character/bones_only_blend_system.h"
#include "character/localised_audio.h"
#include "character/tallo.h"
#include "character/tallo_row.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/lipsync_player.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world.h"
#include "gameplay/manager_game.h"
#include "media/audio_mixer_setup.h"
#include "media/item_sound_manager.h"
#include "media/tallo_lipsync_audio.h"

namespace {

using audio_test::AudioAssets;
using audio_test::Nn;
using engine::MouthShape;
using Quillon::Tallo::TalloLipsyncAudio;

// One simulated frame at 60 per second. Tests that compare start times allow a tolerance counted
// in these frames.
constexpr float FRAME = 1.0f / 60.0f;

// Builds the asset path of an English timeline, as WriteAudioFolder names it: Line(1, "hello")
// gives "audio/voice/en/tallo_01_hello.lipsync.json".
std::string Line(int tallo, const std::string& line) {
  return "audio/voice/en/tallo_" + Nn(tallo) + "_" + line + ".lipsync.json";
}
// The clip that belongs to the timeline Line gives. Recorded starts name this audio path, not the
// timeline, so expectations on Started use it.
std::string Ogg(int tallo, const std::string& line) {
  return "audio/voice/en/tallo_" + Nn(tallo) + "_" + line + ".ogg";
}

// Runs voice components in a bare world against the recording backend. Time moves only through
// Step, so a check placed right after a call sees what that call did without any frame passing.
class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the random choice of catchphrases the same on each run.
    engine::Random::Seed(3);
    audio.Serve(world);
  }
  void Step(double seconds) {
    // Rounds to the nearest whole frame. As a float, FRAME is slightly more than 1/60, so 0.1 /
    // FRAME falls just under 6; without the added 0.5 the cast would cut it to 5 frames.
    for (int i = 0; i < static_cast<int>(seconds / FRAME + 0.5); ++i) world.Step(FRAME);
  }
  // The clips started on the voice since the test began, oldest first.
  static std::vector<std::string> Started() {
    std::vector<std::string> clips;
    // Takes starts from every bus, not just the voice. The recorder is static, and the AudioAssets
    // constructor empties it, so entries of an earlier test don't show up here.
    for (const auto& e : AudioAssets::Starts()) clips.push_back(e["clip"]);
    return clips;
  }
  // A voice object with tables for Tallos 1 to 3 (one, two and three catchphrases)
  // and a small face below it.
  TalloLipsyncAudio* MakeVoice(int talloNum) {
    // The outer tables are ordered by Tallo, with Tallo n at index n - 1. Tallo 2, for example,
    // gets one hello, two catchphrases and three counts.
    nlohmann::json hello = nlohmann::json::array(), phrases = nlohmann::json::array(),
                   counts = nlohmann::json::array();
    for (int n = 1; n <= 3; ++n) {
      hello.push_back({{"LipsyncData", {Line(n, "hello")}}});
      nlohmann::json p = nlohmann::json::array(), c = nlohmann::json::array();
      for (int k = 1; k <= n; ++k) p.push_back(Line(n, "catchphrase_" + std::to_string(k)));
      // Counts start at 0, so a number is also its index in the Tallo's own list, and Tallo n has
      // n + 1 entries.
      for (int k = 0; k <= n; ++k) c.push_back(Line(n, "count_" + Nn(k)));
      phrases.push_back({{"LipsyncData", p}});
      counts.push_back({{"LipsyncData", c}});
    }
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Voice"},
           {"components",
            {{{"type", "TalloLipsyncAudio"},
              {"helloData", hello},
              {"catchphasesData", phrases},
              {"countingData", counts}}}},
           {"children", {{{"prefab", "prefabs/tallo/face_1x1.json"}, {"name", "Face"}}}}}}}};
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which doesn't compile in a
    // function that returns a pointer.
    EXPECT_EQ(engine::SceneIO::LoadSceneJson(world, scene, "test").errors, 0);
    auto* voice = world.Find("Voice")->GetComponent<TalloLipsyncAudio>();
    // The face is handed over here and not in the scene data, so Init has to come after the load
    // has created the child.
    voice->Init(talloNum, world.Find("Voice/Face"));
    return voice;
  }
  // Looks the face up by path on each call and dereferences it unchecked, so MakeVoice must have
  // run first.
  engine::LipsyncPlayer* Player() {
    return world.Find("Voice/Face")->GetComponent<engine::LipsyncPlayer>();
  }

  // Declared before the world because members are destroyed in reverse order: the world and its
  // components go first, while the manager, the services and the asset folder still exist.
  AudioAssets audio;
  engine::World world;
};

// A shape holds from its own time until the next entry. Before the first entry the mouth rests,
// and at the full duration it rests again: 0.99 is still M, 1.0 is Rest.
TEST(LipsyncClipTimeline, ShapeAtPlayPositions) {
  engine::ScopedLogCapture log;
  // The last argument is the real length of the audio, against which the timeline's own "duration"
  // is checked. Here both are 1.0, so nothing is logged.
  const auto clip = engine::LipsyncClip::FromJson(
      {{"audio", "x.ogg"},
       {"duration", 1.0},
       {"shapes", {{{"time", 0.1}, {"shape", "A"}}, {{"time", 0.5}, {"shape", "M"}}}}},
      "audio/voice/en/x.lipsync.json", 1.0);
  ASSERT_NE(clip, nullptr);
  // The clip name in the timeline is relative to the folder of the timeline file.
  EXPECT_EQ(clip->audio, "audio/voice/en/x.ogg");
  const struct {
    double time;
    MouthShape shape;
  } cases[] = {{-0.1, MouthShape::Rest}, {0.0, MouthShape::Rest}, {0.1, MouthShape::A},
               {0.49, MouthShape::A},    {0.5, MouthShape::M},    {0.99, MouthShape::M},
               {1.0, MouthShape::Rest}};
  for (const auto& c : cases) EXPECT_EQ(clip->ShapeAt(c.time), c.shape) << c.time;
  EXPECT_EQ(log->Lines().size(), 0u);
}

// Faults that can be mended still give a usable clip: the duration of 2.0 is cut to the audio's
// 1.0, and the entries are sorted to E at 0.2 and O at 0.5. A timeline without an audio name can't
// be mended and gives null.
TEST(LipsyncClipTimeline, BrokenTimelinesAreMendedWithOneLineNamingTheFile) {
  engine::ScopedLogCapture log;
  const std::string file = "audio/voice/en/bad.lipsync.json";
  const auto unordered = engine::LipsyncClip::FromJson(
      {{"audio", "bad.ogg"},
       {"duration", 2.0},
       {"shapes", {{{"time", 0.5}, {"shape", "O"}}, {{"time", 0.2}, {"shape", "E"}}}}},
      file, 1.0);
  ASSERT_NE(unordered, nullptr);
  EXPECT_TRUE(log->Contains("longer than its audio"));
  EXPECT_TRUE(log->Contains("not in ascending order; they are sorted. File=" + file));
  EXPECT_DOUBLE_EQ(unordered->duration, 1.0);
  EXPECT_EQ(unordered->ShapeAt(0.3), MouthShape::E);
  EXPECT_EQ(unordered->ShapeAt(0.6), MouthShape::O);
  // Drops the lines of the first timeline, so the count below covers only the second one.
  log->Clear();
  EXPECT_EQ(engine::LipsyncClip::FromJson({{"shapes", nlohmann::json::array()}}, file, 0), nullptr);
  EXPECT_EQ(log->Count("names no \"audio\" clip. File=" + file), 1u);
}

TEST_F(VoiceTest, ThePlayerShowsTheShapeOfThePlayPositionAndRestsAfterStop) {
  MakeVoice(1);
  engine::LipsyncPlayer* player = Player();
  auto* mouth = world.Find("Voice/Face/Mouth")->GetComponent<engine::SpriteRenderer>();
  // The smile is the sprite of the rest shape, so it is expected both before the first clip and
  // after Stop.
  EXPECT_EQ(mouth->Sprite()->path, "art/face/mouth_smile.svg");
  player->Play(Line(1, "hello"));
  const struct {
    double at;
    MouthShape shape;
    const char* sprite;
  } cases[] = {{0.1, MouthShape::A, "art/face/mouth_a.svg"},
               {0.18, MouthShape::M, "art/face/mouth_m.svg"},
               {0.5, MouthShape::O, "art/face/mouth_o.svg"}};
  double now = 0.0;
  for (const auto& c : cases) {
    // Steps only the time since the last case. Rounding gives 6, 5 and 19 frames: the second check
    // falls at about 0.183 s, inside M's span from 0.15 to 0.2, and the third at 0.5 s.
    Step(c.at - now);
    now = c.at;
    EXPECT_EQ(player->CurrentShape(), c.shape) << c.at;
    EXPECT_EQ(mouth->Sprite()->path, c.sprite) << c.at;
  }
  // The clip goes through the voice source, and the dump shows the clip and shape.
  EXPECT_TRUE(player->Source()->IsPlaying());
  const nlohmann::json dump = engine::SceneIO::DumpObject(*world.Find("Voice/Face"));
  EXPECT_NE(dump.dump().find("\"shape\":\"O\""), std::string::npos);
  EXPECT_NE(dump.dump().find(Line(1, "hello")), std::string::npos);

  // No frame is stepped before the checks below, so Stop itself must reset the mouth and not leave
  // it to the next update.
  player->Stop();
  EXPECT_EQ(player->CurrentShape(), MouthShape::Rest);
  EXPECT_FALSE(player->Source()->IsPlaying());
  EXPECT_EQ(mouth->Sprite()->path, "art/face/mouth_smile.svg");
  // A clip that plays to its end leaves the mouth at rest too.
  player->Play(Line(1, "count_01"));
  // The count uses the short tone of 0.25 s, so 0.4 s runs past its end.
  Step(0.4);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->CurrentShape(), MouthShape::Rest);
}

// A Tallo with a single catchphrase has nothing to alternate with, so the rule against repeats
// must not keep it silent or waiting. Each 0.25 s clip is over before the next request.
TEST_F(VoiceTest, OneCatchphraseClipPlaysEveryTime) {
  TalloLipsyncAudio* voice = MakeVoice(1);
  for (int i = 0; i < 4; ++i) {
    voice->PlayRandomCatchphraseVO(0.0f);
    Step(0.5);
  }
  const std::vector<std::string> expected(4, Ogg(1, "catchphrase_1"));
  EXPECT_EQ(Started(), expected);
}

// With two clips, never repeating means strict alternation. Twelve plays go through the pair six
// times, and comparing each start with the one before also covers the seam between passes, where
// the last clip of one could open the next.
TEST_F(VoiceTest, TwoCatchphrasesAlternateStrictlyAcrossPasses) {
  TalloLipsyncAudio* voice = MakeVoice(2);
  for (int i = 0; i < 12; ++i) {
    voice->PlayRandomCatchphraseVO(0.0f);
    Step(0.3);
  }
  const std::vector<std::string> started = Started();
  ASSERT_EQ(started.size(), 12u);
  for (size_t i = 1; i < started.size(); ++i) EXPECT_NE(started[i], started[i - 1]) << i;
}

// The delay counts from the latest request: the first would sound at 1.0 s, the second, asked for
// at 0.2 s, at 1.2 s.
TEST_F(VoiceTest, ASecondDelayedCatchphraseReplacesTheFirst) {
  TalloLipsyncAudio* voice = MakeVoice(3);
  voice->PlayRandomCatchphraseVO(1.0f);
  Step(0.2);
  voice->PlayRandomCatchphraseVO(1.0f);
  // Now at 1.1 s, after the first request's time but before the second's, so silence proves that
  // the first was dropped.
  Step(0.9);
  EXPECT_TRUE(Started().empty());
  Step(0.2);
  ASSERT_EQ(AudioAssets::Starts().size(), 1u);
  EXPECT_NEAR(AudioAssets::Starts()[0]["time"].get<double>(), 1.2, 2 * FRAME);
}

TEST_F(VoiceTest, StopCancelsAPendingCatchphraseButHelloDoesNot) {
  TalloLipsyncAudio* voice = MakeVoice(2);
  voice->PlayRandomCatchphraseVO(0.5f);
  voice->PlayHelloVO();
  // Hello has started with no frame stepped, while the catchphrase still waits for its delay.
  EXPECT_EQ(Started(), std::vector<std::string>{Ogg(2, "hello")});
  EXPECT_TRUE(voice->HasPendingCatchphrase());
  // Passes the 0.5 s delay while the one-second hello is still sounding; the catchphrase starts
  // all the same.
  Step(0.6);
  ASSERT_EQ(Started().size(), 2u);
  EXPECT_NE(Started()[1].find("catchphrase"), std::string::npos);

  voice->PlayRandomCatchphraseVO(0.5f);
  voice->Stop();
  // Runs well past the 0.5 s delay, so a request that survived Stop would have started by now.
  Step(1.0);
  EXPECT_EQ(Started().size(), 2u);
  EXPECT_FALSE(Player()->IsPlaying());
}

// Tallo 2 owns the counts 0 to 2. The number 3 exists for Tallo 3 in the same tables but not for
// this one, while -1 and 99 fit no list.
TEST_F(VoiceTest, CountingChecksTheRowTableAndTheTallosOwnList) {
  engine::ScopedLogCapture log;
  TalloLipsyncAudio* voice = MakeVoice(2);
  voice->PlayCountingVO(2);
  EXPECT_EQ(Started().back(), Ogg(2, "count_02"));
  EXPECT_TRUE(log->Contains("[TalloLipsyncAudio] PlayCountingVO=2"));
  for (int number : {-1, 3, 99}) {
    log->Clear();
    voice->PlayCountingVO(number);
    // Exactly one line also means that a refused number doesn't log the "PlayCountingVO=" line of
    // an accepted one.
    ASSERT_EQ(log->Lines().size(), 1u) << number;
    EXPECT_EQ(
        log->Lines()[0].text,
        "[TalloLipSync] PlayCountingVO: number is out of range. Number=" + std::to_string(number));
  }
  EXPECT_EQ(Started().size(), 1u);
}

TEST_F(VoiceTest, AFaceWithoutAPlayerIsReportedAndIgnored) {
  engine::ScopedLogCapture log;
  TalloLipsyncAudio* voice = MakeVoice(1);
  engine::GameObject* bare = world.CreateObject("Bare Face");
  // A second Init replaces the face that MakeVoice set. The silence checked at the end shows that
  // the earlier face's player is no longer used either.
  voice->Init(1, bare);
  EXPECT_TRUE(
      log->Contains("[TalloLipsyncAudio] Init: failed to find lipsync on face. Face=Bare Face"));
  voice->PlayHelloVO();
  voice->PlayRandomCatchphraseVO(0.0f);
  voice->PlayCountingVO(1);
  voice->Stop();
  // Gives the catchphrase with zero delay some frames in which it could start.
  Step(0.1);
  EXPECT_TRUE(Started().empty());
}

// The first argument is the total and the second the current count. A count equal to the total
// takes its group from the high list, a smaller one from the plain list: (5, 4) says vo_count_04,
// (5, 5) says vo_count_high_05.
TEST_F(VoiceTest, NarratorSaysPlainCountsAndTheClosingCount) {
  const nlohmann::json plain = {"vo_count_01", "vo_count_02", "vo_count_03", "vo_count_04",
                                "vo_count_05"};
  const nlohmann::json high = {"vo_count_high_01", "vo_count_high_02", "vo_count_high_03",
                               "vo_count_high_04", "vo_count_high_05"};
  const nlohmann::json scene = {{"objects",
                                 {{{"name", "Narrator"},
                                   {"components",
                                    {{{"type", "ItemSoundManager"},
                                      {"voNarratorCount", plain},
                                      {"voNarratorCountHigh", high},
                                      {"sfxCelebration", "sfx_celebration"}}}}}}}};
  ASSERT_EQ(engine::SceneIO::LoadSceneJson(world, scene, "test").errors, 0);
  auto* narrator = world.Find("Narrator")->GetComponent<Fennick::ItemSoundManager>();
  narrator->PlayNarratorCounting(1, 1);
  for (int count = 1; count <= 5; ++count) narrator->PlayNarratorCounting(5, count);
  // Counts above the total or below 1 say nothing. The celebration that follows directly after
  // vo_count_high_05 in the expected list confirms it.
  narrator->PlayNarratorCounting(5, 6);
  narrator->PlayNarratorCounting(5, 0);
  narrator->PlaySFXCelebration();
  std::vector<std::string> groups;
  for (const auto& e : AudioAssets::Starts()) groups.push_back(e["group"]);
  EXPECT_EQ(groups, (std::vector<std::string>{"vo_count_high_01", "vo_count_01", "vo_count_02",
                                              "vo_count_03", "vo_count_04", "vo_count_high_05",
                                              "sfx_celebration"}));
}

// A pose's position is an offset from the bone's rest position: the jaw rests at y = 1, so shape A
// puts it at 1 - 0.1 = 0.9. Applying A again must stay at 0.9 and not reach 0.8, and O, which has
// no pose here, returns the jaw to 1.
TEST_F(VoiceTest, BonesOnlyBlendSystemPosesBonesFromRest) {
  const nlohmann::json scene = {
      {"objects",
       {{{"name", "Rig"},
         {"components",
          {{{"type", "BonesOnlyBlendSystem"},
            {"poses", {{{"shape", "A"}, {"bone", "Jaw"}, {"position", {0, -0.1, 0}}}}}}}},
         {"children", {{{"name", "Jaw"}, {"position", {0, 1, 0}}}}}}}}};
  ASSERT_EQ(engine::SceneIO::LoadSceneJson(world, scene, "test").errors, 0);
  auto* bones = world.Find("Rig")->GetComponent<Quillon::Tallo::BonesOnlyBlendSystem>();
  engine::Transform& jawBone = world.Find("Rig/Jaw")->GetTransform();
  EXPECT_TRUE(bones->IsReady());
  // The rig has no blend shapes, yet it counts as ready with bones alone.
  EXPECT_TRUE(bones->BlendShapes().empty());
  bones->ApplyShape(MouthShape::A, true);
  EXPECT_NEAR(jawBone.LocalPosition().y, 0.9f, 1e-5f);
  bones->ApplyShape(MouthShape::A, true);
  EXPECT_NEAR(jawBone.LocalPosition().y, 0.9f, 1e-5f) << "poses do not add up";
  bones->ApplyShape(MouthShape::O, true);
  EXPECT_NEAR(jawBone.LocalPosition().y, 1.0f, 1e-5f);
}

// A Tallo object with the localized voice tables of the real prefab, not built.
LocalisedAudio* MakeLocalised(engine::World& world, int talloNum) {
  // The override sets talloNum while the prefab loads, and the object's name carries the same
  // number so that the lookup below finds this one among several. No frame is stepped here.
  const nlohmann::json scene = {{"objects",
                                 {{{"prefab", "prefabs/tallo/tallo.json"},
                                   {"name", "Tallo " + std::to_string(talloNum)},
                                   {"overrides", {{"", {{"Tallo", {{"talloNum", talloNum}}}}}}}}}}};
  EXPECT_EQ(engine::SceneIO::LoadSceneJson(world, scene, "test").errors, 0);
  return world.Find("Tallo " + std::to_string(talloNum))->GetComponent<LocalisedAudio>();
}

// Tallo 3 has counts 0 to 3, so 4 and -1 add no start. The catchphrase comes last because of its
// 0.5 s delay, which the 0.6 s step passes.
TEST_F(VoiceTest, LocalisedVoicePlaysItsTallosGroupsAndIgnoresTheRest) {
  audio.manager->SetLanguage("ko");
  LocalisedAudio* three = MakeLocalised(world, 3);
  three->PlayCountingVO(2);
  three->PlayHelloVO(0.0f);
  three->PlayCatchphraseVO(0.5f);
  three->PlayCountingVO(4);
  three->PlayCountingVO(-1);
  Step(0.6);
  std::vector<std::string> groups;
  for (const auto& e : AudioAssets::Starts()) groups.push_back(e["group"]);
  EXPECT_EQ(groups, (std::vector<std::string>{"vo_tallo_03_count_02", "vo_tallo_03_hello",
                                              "vo_tallo_03_catchphrase"}));
  // The group name is the same in each language; SetLanguage decides which folder's clip it plays.
  EXPECT_EQ(AudioAssets::Starts()[0]["clip"], "audio/voice/ko/tallo_03_count_02.ogg");

  // The fixture has groups for Tallos 1 to 20. For a number outside that range, hello, catchphrase
  // and each count must stay silent, leaving the total at the three starts from above.
  for (int number : {21, 0, -4}) {
    LocalisedAudio* outside = MakeLocalised(world, number);
    outside->PlayHelloVO(0.0f);
    outside->PlayCatchphraseVO(0.0f);
    for (int k = 0; k <= 21; ++k) outside->PlayCountingVO(k);
  }
  Step(0.1);
  EXPECT_EQ(AudioAssets::Starts().size(), 3u);
}

// Adds the real Row scene to the voice fixture, with a localization of its own that each test
// starts in the language it needs.
class RowVoiceTest : public VoiceTest {
 protected:
  // The Tallos speak the selected locale; the list also holds codes that differ from "en"
  // only in case or region, which the game never offers but must not take for English.
  Quillon::Tallo::TalloRow* LoadRow(const std::string& language) {
    const std::filesystem::path list = audio.root / "localization" / "locales.json";
    // The entry is a symlink to the real asset. Writing without removing it first would follow the
    // link and overwrite the source file.
    std::filesystem::remove(list);
    audio.Write("localization/locales.json", {{"locales",
                                               {{{"code", "en"}, {"name", "English"}},
                                                {{"code", "ko"}, {"name", "Korean"}},
                                                {{"code", "en-GB"}, {"name", "English (UK)"}},
                                                {{"code", "EN"}, {"name", "English (caps)"}}}}});
    // A new instance for each call, initialized after the list above is in place. The assignment
    // destroys the one from an earlier call.
    localization = std::make_unique<engine::Localization>(audio.settings);
    localization->Initialize({language, {}});
    localization->Update();
    audio.services.Provide(*localization);
    // The manager keeps its own language for picking clips, so it is set apart from the
    // localization.
    audio.manager->SetLanguage(language);
    EXPECT_EQ(engine::SceneIO::LoadScene(world, "scenes/row.json").errors, 0);
    // Runs the scene's first frame, then empties the recorder, so tests count only the starts they
    // cause themselves.
    world.Step(FRAME);
    engine::EventRecorder::Clear();
    return world.FindObjectOfType<Quillon::Tallo::TalloRow>();
  }
  engine::LipsyncPlayer* FacePlayer(Quillon::Tallo::Tallo& tallo) {
    return tallo.Face()->GetComponent<engine::LipsyncPlayer>();
  }
  std::unique_ptr<engine::Localization> localization;
};

// In English the line goes through the face's lip-sync player. At 0.1 s the hello timeline is in
// its A span, from 0.05 to 0.15.
TEST_F(RowVoiceTest, InEnglishATapSaysHelloLipSyncedThroughTheVoiceMixer) {
  Quillon::Tallo::TalloRow* row = LoadRow("en");
  Quillon::Tallo::Tallo* one = row->Current();
  one->OnPointerClick({});
  Step(0.1);
  ASSERT_EQ(AudioAssets::Starts().size(), 1u);
  EXPECT_EQ(AudioAssets::Starts()[0]["clip"], Ogg(1, "hello"));
  EXPECT_EQ(AudioAssets::Starts()[0]["output"], "TLVOMixer/TLVO");
  EXPECT_EQ(FacePlayer(*one)->CurrentShape(), MouthShape::A);

  const struct {
    const char* key;
    const char* line;
  } keys[] = {{"K", "catchphrase"}, {"3", "count_03"}, {"1", "count_01"}, {"H", "hello"}};
  // The row starts at Tallo 1, so two steps to the right select Tallo 3, which has a count_03 line
  // for the "3" key.
  row->OnKeyDown("Right");
  row->OnKeyDown("Right");
  for (const auto& k : keys) {
    row->OnKeyDown(k.key);
    Step(0.05);
    // Matches only the beginning of the line's name, because K picks one of several numbered
    // catchphrases at random.
    EXPECT_NE(AudioAssets::Starts().back()["clip"].get<std::string>().find("tallo_03_" +
                                                                           std::string(k.line)),
              std::string::npos)
        << k.key;
  }
  // The voice level reaches the speaking Tallo at once.
  row->OnKeyDown("H");
  ASSERT_TRUE(audio.manager->SetMixerFloat("TLVOMixer", "TLVOVolume", -80.0f));
  // At -80 dB a plain conversion would give a gain of 0.0001, but the level must come out as
  // exactly 0. No frame is stepped in between, so voices already sounding have to change at once.
  for (const auto& [id, voice] : audio.backend->Live()) EXPECT_EQ(voice.gain, 0.0f);
}

// Only the exact code "en" selects the lip-synced voice. "en-GB" and "EN" still play English
// clips, but through the localized groups, which leave the face's player idle.
TEST_F(RowVoiceTest, EveryOtherLocaleCodeSpeaksThroughTheLocalizedGroups) {
  const struct {
    const char* language;
    const char* clip;
  } cases[] = {{"ko", "audio/voice/ko/tallo_01_hello.ogg"},
               {"en-GB", "audio/voice/en/tallo_01_hello.ogg"},
               {"EN", "audio/voice/en/tallo_01_hello.ogg"}};
  for (const auto& c : cases) {
    // Removes the row of the previous case, so that LoadRow finds the new one.
    world.UnloadAllScenes();
    Quillon::Tallo::TalloRow* row = LoadRow(c.language);
    Quillon::Tallo::Tallo* one = row->Current();
    one->OnPointerClick({});
    Step(0.1);
    ASSERT_EQ(AudioAssets::Starts().size(), 1u) << c.language;
    EXPECT_EQ(AudioAssets::Starts()[0]["group"], "vo_tallo_01_hello") << c.language;
    EXPECT_EQ(AudioAssets::Starts()[0]["clip"], c.clip) << c.language;
    EXPECT_FALSE(FacePlayer(*one)->IsPlaying()) << c.language;
  }
}

TEST_F(VoiceTest, MixerSetupSharesTheVoiceMixerAndTheVoiceSwitchSilencesIt) {
  const nlohmann::json scene = {{"objects",
                                 {{{"name", "Mixer"},
                                   {"components",
                                    {{{"type", "AudioMixerSetup"},
                                      {"tlVoAudioMixer", "TLVOMixer"},
                                      {"tlVoAudioMixerGroup", "TLVOMixer/TLVO"}}}}}}}};
  using Fennick::ManagerGame;
  // These names are static and outlive a test, so they are emptied to start with no mixer known.
  ManagerGame::TL_VO_AUDIOMIXER.clear();
  ManagerGame::TL_VO_AUDIOMIXER_GROUP.clear();
  // The switch is remembered even though there is no mixer to apply it to: the level stays at 0 dB
  // until loading the setup component brings it to -80.
  ManagerGame::MuteSFX(0);  // no mixer known yet: only everything is muted
  const engine::AudioMixer* mixer = audio.manager->FindMixer("TLVOMixer");
  EXPECT_EQ(mixer->GetFloat("TLVOVolume"), 0.0f);
  ASSERT_EQ(engine::SceneIO::LoadSceneJson(world, scene, "test").errors, 0);
  // Filled when created, before any first frame, and the voice switch applied at once.
  EXPECT_EQ(ManagerGame::TL_VO_AUDIOMIXER, "TLVOMixer");
  EXPECT_EQ(ManagerGame::TL_VO_AUDIOMIXER_GROUP, "TLVOMixer/TLVO");
  EXPECT_EQ(mixer->GetFloat("TLVOVolume"), -80.0f);
  // Any slider value above zero means full level, and zero or less means silence; 5 is no louder
  // than 1.
  for (const auto& [slider, decibels] :
       {std::pair{1, 0.0f}, {0, -80.0f}, {5, 0.0f}, {-3, -80.0f}}) {
    ManagerGame::MuteSFX(slider);
    EXPECT_EQ(mixer->GetFloat("TLVOVolume"), decibels) << slider;
  }
  // Puts the static state back for later tests. The switch goes on first, while the mixer's name
  // is still known.
  ManagerGame::MuteSFX(1);
  ManagerGame::TL_VO_AUDIOMIXER.clear();
  ManagerGame::TL_VO_AUDIOMIXER_GROUP.clear();
}

}  // namespace
