/*
 * Drives the audio manager against a recording backend and checks what it would have sent to a
 * sound card: which clip starts, at what gain and when. A test acts through the manager, moves
 * time on with Update calls or the steps of a world, then reads the backend's live voices and the
 * event recorder. Nothing is decoded or heard, and no test waits for real time, so the timing
 * checks hold on a slow machine. The recorder and the random generator are reached through static
 * calls and are not owned by the fixture.
 */
#include "engine/audio/audio_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "audio_test_support.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/ogg_info.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/world.h"

namespace {

using audio_test::AudioAssets;
using engine::AudioManager;

// One step of the simulated clock. As a float it is slightly above 1/60, so sums of it are
// compared with a tolerance.
constexpr float FRAME = 1.0f / 60.0f;

class AudioManagerTest : public ::testing::Test {
 protected:
  // The same random state starts each test, so a failing run of draws comes up again on the next
  // run.
  void SetUp() override { engine::Random::Seed(5); }
  // Runs the manager's frames from its current time for `seconds`.
  void Run(double seconds) {
    const double end = audio.manager->Now() + seconds;
    // Whole frames are stepped, so the clock may stop up to one frame short of the end: Run(0.02)
    // makes a single step, to about 0.0167 s. A time under one frame makes no update at all. The
    // 1e-9 absorbs rounding in the sum of doubles.
    for (double t = audio.manager->Now() + FRAME; t <= end + 1e-9; t += FRAME) {
      audio.manager->Update(t);
    }
  }
  // The gain the backend was last given for each live voice whose clip is `clip`.
  std::vector<float> Gains(const std::string& clip) const {
    // A list, since one clip can be live in several voices at once. It is empty when the clip is
    // not playing, and the callers' at(0) then throws and fails the test instead of reading past
    // the end.
    std::vector<float> gains;
    for (const auto& [id, voice] : audio.backend->Live()) {
      if (voice.start.clip == clip) gains.push_back(voice.gain);
    }
    return gains;
  }

  // gtest builds a new fixture object for each test, so voices, pending plays and loaded groups do
  // not carry over from one test to the next.
  AudioAssets audio;
  AudioManager& manager() { return *audio.manager; }
};

// No frame runs between the plays, so nothing ends by itself and the group soon stands at its
// voice limit. Each play must still start a new voice: a dropped one would leave the previous
// start at the back of the list and be seen as a repeat.
TEST_F(AudioManagerTest, RandomChoiceNeverRepeatsAndSequenceGoesInTurn) {
  std::string last;
  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) {
    manager().Play("sfx_tap");
    const std::string clip = AudioAssets::Starts().back()["clip"];
    EXPECT_NE(clip, last) << "play " << i;
    seen.insert(clip);
    last = clip;
  }
  // Without this, switching back and forth between two clips would pass the check for repeats.
  EXPECT_EQ(seen.size(), 3u);

  std::vector<std::string> turns;
  for (int i = 0; i < 6; ++i) {
    manager().Play("sfx_turns");
    turns.push_back(AudioAssets::Starts().back()["clip"]);
  }
  // Six plays go twice round the three clips, so play 3 has to give tone_short again (3 % 3 = 0).
  const std::vector<std::string> expected = {"audio/sfx/tone_short.ogg", "audio/sfx/tone_long.ogg",
                                             "audio/sfx/tone_low.ogg"};
  for (size_t i = 0; i < turns.size(); ++i) EXPECT_EQ(turns[i], expected[i % 3]) << i;

  // One clip is played every time; the pitch stays in the group's range.
  for (int i = 0; i < 3; ++i) manager().Play("sfx_one");
  // The rule against repeats must not leave a group of one clip with nothing to choose.
  EXPECT_EQ(AudioAssets::Starts().back()["clip"], "audio/sfx/tone_short.ogg");
  // The recorder holds the plays of the other groups too, and the range checked here is that of
  // sfx_tap alone.
  for (const auto& e : engine::EventRecorder::Section(AudioManager::SECTION)) {
    if (e["event"] == "play" && e["group"] == "sfx_tap") {
      EXPECT_GE(e["pitch"].get<float>(), 0.95f);
      EXPECT_LE(e["pitch"].get<float>(), 1.05f);
    }
  }
}

TEST_F(AudioManagerTest, DelaysRunOnTheGameClock) {
  engine::World world;
  // Once attached, the manager gets its time from the world's steps; this test never calls Update
  // itself.
  manager().Attach(world);
  manager().Play("sfx_one", 0.5f, 0.5f);
  EXPECT_EQ(manager().VoiceCount(), 0u);
  EXPECT_EQ(manager().PendingCount(), 1u);
  // 29 frames make 0.483 s, just short of the delay; the 30th reaches 0.5 s and must start the
  // clip within that same step.
  for (int i = 0; i < 29; ++i) world.Step(FRAME);
  EXPECT_TRUE(AudioAssets::Starts().empty()) << "started before its delay";
  world.Step(FRAME);
  ASSERT_EQ(AudioAssets::Starts().size(), 1u);
  EXPECT_NEAR(AudioAssets::Starts()[0]["time"].get<double>(), 0.5, 1e-6);
  // The volume factor scales the group's base volume.
  EXPECT_FLOAT_EQ(Gains("audio/sfx/tone_short.ogg").at(0), 0.5f);
  // The clip ends by itself after its length.
  for (int i = 0; i < 20; ++i) world.Step(FRAME);
  // The 20 frames add 0.333 s, more than the clip's 0.25 s.
  EXPECT_EQ(manager().VoiceCount(), 0u);
}

TEST_F(AudioManagerTest, StopBusStopsItsVoicesAndDropsItsPendingPlays) {
  manager().Play("sfx_tap");
  manager().Play("sfx_one", 1.0f, 0.3f);
  manager().Play("vo_tallo_01_hello");
  // Two and not three: the delayed sfx_one is still pending and has no voice yet.
  ASSERT_EQ(manager().VoiceCount(), 2u);
  manager().StopBus("sfx");
  EXPECT_EQ(manager().VoiceCount(), 1u);
  EXPECT_EQ(manager().GroupVoiceCount("vo_tallo_01_hello"), 1u);
  EXPECT_EQ(manager().PendingCount(), 0u);
  // Goes past the 0.3 s delay. A pending play that had merely vanished from the count would start
  // on the way and show up here.
  Run(0.5);
  EXPECT_EQ(manager().GroupVoiceCount("sfx_one"), 0u);
}

// No frame is run anywhere in this test: each mute call has to reach the live voices before it
// returns.
TEST_F(AudioManagerTest, MuteAllSilencesEverythingAndMutePlaylistsOnlyMusic) {
  manager().PlayPlaylist("music_game");
  manager().Play("sfx_celebration");
  const std::string music = "audio/music/a.ogg";
  const std::string effect = "audio/sfx/tone_long.ogg";
  EXPECT_FLOAT_EQ(Gains(music).at(0), 0.5f);
  EXPECT_FLOAT_EQ(Gains(effect).at(0), 1.0f);

  manager().MuteAllPlaylists();
  EXPECT_FLOAT_EQ(Gains(music).at(0), 0.0f);
  EXPECT_FLOAT_EQ(Gains(effect).at(0), 1.0f);
  manager().UnmuteAllPlaylists();

  // The playlists were unmuted just before, yet the music falls silent as well. Together with the
  // next step this shows that the later of the two calls decides for the music.
  manager().MuteAll();
  EXPECT_FLOAT_EQ(Gains(music).at(0), 0.0f);
  EXPECT_FLOAT_EQ(Gains(effect).at(0), 0.0f);
  // Voices and effects off, music on: the playlists setting has the last word.
  manager().UnmuteAllPlaylists();
  EXPECT_FLOAT_EQ(Gains(music).at(0), 0.5f);
  EXPECT_FLOAT_EQ(Gains(effect).at(0), 0.0f);
  manager().UnmuteAll();
  EXPECT_FLOAT_EQ(Gains(effect).at(0), 1.0f);
}

TEST(AudioMixerLevels, DecibelsToGain) {
  const struct {
    float decibels;
    float gain;
  } cases[] = {{-80.0f, 0.0f}, {-120.0f, 0.0f}, {-6.0f, 0.50119f}, {0.0f, 1.0f}, {-20.0f, 0.1f}};
  // The gain is 10^(dB/20): -6 dB gives 10^-0.3 = 0.50119 and -20 dB gives 0.1. From -80 dB down
  // the result is plain silence.
  for (const auto& c : cases)
    EXPECT_NEAR(engine::DecibelsToGain(c.decibels), c.gain, 1e-4f) << c.decibels;

  // A group's level is its own times its parents'.
  engine::AudioMixer mixer("M");
  mixer.AddGroup("Master");
  mixer.AddGroup("Voice", "Master");
  mixer.AddParameter("MasterVolume", "Master", -6.0f);
  mixer.AddParameter("VoiceVolume", "Voice", -6.0f);
  // Multiplying gains is adding decibels: -6 and -6 make -12 dB, a gain of about 0.251.
  EXPECT_NEAR(mixer.GroupGain("Voice"), 0.50119f * 0.50119f, 1e-4f);
  EXPECT_FALSE(mixer.SetFloat("Nope", 0.0f));
}

// Music -12 dB, reached in 0.05 s and back in 0.2 s; effects -6 dB at once, back in 0.2 s.
constexpr const char* DUCKING = R"({"mixers": {}, "ducking": {"voiceBus": "voice", "buses": {
    "music": {"amount": -12, "attack": 0.05, "release": 0.2},
    "sfx": {"amount": -6, "attack": 0, "release": 0.2}}}})";

TEST_F(AudioManagerTest, AVoiceLowersMusicAndEffectsWhileItIsHeard) {
  ASSERT_TRUE(manager().LoadMixersText(DUCKING, "ducking.json"));
  // A looping clip on each ducked bus.
  auto loop = [&](const char* clip, const char* bus) {
    engine::ClipPlay play;
    play.clip = clip;
    play.bus = bus;
    play.loop = true;
    manager().PlayClip(play);
  };
  const std::string music = "audio/music/a.ogg", effect = "audio/sfx/tone_long.ogg";
  loop("audio/music/a.ogg", "music");
  loop("audio/sfx/tone_long.ogg", "sfx");
  const float musicDucked = engine::DecibelsToGain(-12.0f);
  const float effectDucked = engine::DecibelsToGain(-6.0f);
  // A count (0.25 s) on the voice bus: the effects down at once, the music part way down
  // after one frame and all the way after the attack; the voice keeps its own level.
  manager().Play("vo_count_01");
  // Still full, as the music's attack needs time and no frame has run. The effects have an attack
  // of 0 and must be down as soon as Play returns.
  EXPECT_FLOAT_EQ(Gains(music).at(0), 1.0f);
  EXPECT_NEAR(Gains(effect).at(0), effectDucked, 1e-4f);
  Run(0.02);

  // One frame is about a third of the 0.05 s attack, so the gain lies strictly between its two
  // ends; a sudden jump would fail one of these checks.
  EXPECT_GT(Gains(music).at(0), musicDucked);
  EXPECT_LT(Gains(music).at(0), 1.0f);
  Run(0.05);
  EXPECT_NEAR(Gains(music).at(0), musicDucked, 1e-4f);
  EXPECT_NEAR(Gains(effect).at(0), effectDucked, 1e-4f);
  EXPECT_FLOAT_EQ(Gains("audio/voice/en/tallo_01_count_01.ogg").at(0), 1.0f);
  // A second voice keeps it down after the first has ended; then the release.
  manager().Play("vo_count_02");
  Run(0.2);
  EXPECT_NEAR(Gains(music).at(0), musicDucked, 1e-4f);
  Run(0.1);
  // The release is under way but not over, so the level has to climb back gradually here too.
  EXPECT_GT(Gains(effect).at(0), effectDucked);
  EXPECT_LT(Gains(effect).at(0), 1.0f);
  Run(0.2);
  EXPECT_FLOAT_EQ(Gains(music).at(0), 1.0f);
  EXPECT_FLOAT_EQ(Gains(effect).at(0), 1.0f);

  // A voice nobody hears (voices muted through the mixer) lowers nothing.
  manager().SetMixerFloat("TLVOMixer", "TLVOVolume", -80.0f);
  engine::ClipPlay hello;
  hello.clip = "audio/voice/en/tallo_01_hello.ogg";
  hello.output = "TLVOMixer/TLVO";
  // The clip does start, but its output stands at -80 dB. Ducking therefore has to go by the level
  // of a voice, not by its mere presence.
  manager().PlayClip(hello);
  // Four times the music's attack, so any lowering would have shown by now.
  Run(0.2);
  EXPECT_FLOAT_EQ(Gains(music).at(0), 1.0f);
}

TEST_F(AudioManagerTest, BrokenDuckingValuesAreOneLineEachAndKeepTheirDefaults) {
  // Each case breaks one thing in otherwise valid JSON. The expected line is a piece of the
  // message and names the bus where there is one.
  const struct {
    const char* ducking;
    const char* line;
  } cases[] = {
      {R"("loud")", "ducking is not an object"},
      {R"({"voiceBus": 3})", "'voiceBus' is not a bus name"},
      {R"({"buses": [1]})", "'buses' is not an object"},
      {R"({"buses": {"music": 6}})", "bus 'music': is not an object"},
      {R"({"buses": {"music": {"amount": 6, "attack": 0, "release": 0}}})",
       "bus 'music': 'amount' is not a number from -80 to 0"},
      {R"({"buses": {"music": {"amount": -6, "attack": -1, "release": 0}}})",
       "bus 'music': 'attack' is not a number from 0 to 5"},
      {R"({"buses": {"music": {"amount": -6, "attack": 0}}})",
       "bus 'music': 'release' is not a number"},
      {R"({"buses": {"voice": {"amount": -6, "attack": 0, "release": 0}}})",
       "bus 'voice': the voice bus cannot lower itself"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so the count below starts from zero.
    engine::ScopedLogCapture log;
    const std::string text = std::string(R"({"mixers": {}, "ducking": )") + c.ducking + "}";
    manager().LoadMixersText(text, "bad.json");
    EXPECT_EQ(log->Lines().size(), 1u) << c.ducking;
    EXPECT_TRUE(log->Contains(c.line)) << c.ducking;
    EXPECT_TRUE(log->Contains("File=bad.json")) << c.ducking;
  }
  // Nothing usable: nothing is lowered.
  manager().PlayPlaylist("music_game");
  // The level is checked right after the play, where an attack of 0 would show, and again after
  // 0.1 s, where a slower one would.
  manager().Play("vo_tallo_01_hello");
  EXPECT_FLOAT_EQ(Gains("audio/music/a.ogg").at(0), 0.5f);
  Run(0.1);
  EXPECT_FLOAT_EQ(Gains("audio/music/a.ogg").at(0), 0.5f);
}

TEST_F(AudioManagerTest, AVoiceLevelChangeReachesAClipMidPlay) {
  engine::ClipPlay play;
  play.clip = "audio/sfx/tone_long.ogg";
  play.output = "TLVOMixer/TLVO";
  const engine::VoiceId voice = manager().PlayClip(play);
  // 0 is the id that stands for no voice started.
  ASSERT_NE(voice, 0u);
  Run(0.3);
  ASSERT_TRUE(manager().IsPlaying(voice));
  // The tolerance covers the frame by which Run may stop short.
  EXPECT_NEAR(manager().VoiceTime(voice), 0.3, 0.02);
  ASSERT_TRUE(manager().SetMixerFloat("TLVOMixer", "TLVOVolume", -80.0f));
  // Read with no Update in between: the mixer change itself has to pass the new gain on. The voice
  // stays live while silent, so the same id can be turned up again next.
  EXPECT_FLOAT_EQ(audio.backend->Live().at(voice).gain, 0.0f);
  manager().SetMixerFloat("TLVOMixer", "TLVOVolume", -6.0f);
  EXPECT_NEAR(audio.backend->Live().at(voice).gain, 0.50119f, 1e-4f);
  const auto& last = engine::EventRecorder::Section(AudioManager::SECTION).back();
  EXPECT_EQ(last["event"], "level");
  // The event keeps the value in decibels as it was set, not the gain worked out from it.
  EXPECT_EQ(last["value"], -6.0f);
}

TEST_F(AudioManagerTest, UnknownGroupWarnsNamingGroupAndCallerAndPlaysNothing) {
  engine::ScopedLogCapture log;
  engine::World world;
  engine::GameObject* caller = world.CreateObject("Narrator");
  manager().Play("vo_nowhere", 1.0f, 0.0f, caller);
  EXPECT_EQ(manager().VoiceCount(), 0u);
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_EQ(log->Lines()[0].level, engine::LogLevel::Warning);
  // The whole text is compared, since the group and the caller are what lead back to the faulty
  // call.
  EXPECT_EQ(log->Lines()[0].text,
            "[AudioManager] Play: no sound group named 'vo_nowhere'. Caller=Narrator");
}

// 600 frames are 10 s with 120 plays a second. Without a limit on pending plays about 30 would
// wait at a time, one for each frame of the 0.5 s delay.
TEST_F(AudioManagerTest, AHundredTapsASecondStayWithinTheGroupLimit) {
  for (int frame = 0; frame < 600; ++frame) {
    // Two plays a frame, now and delayed, far beyond the group's three.
    manager().Play("sfx_tap");
    manager().Play("sfx_tap", 1.0f, 0.5f);
    manager().Update(manager().Now() + FRAME);
    ASSERT_LE(manager().GroupVoiceCount("sfx_tap"), 3u) << frame;
    ASSERT_LE(manager().PendingCount(), 3u) << frame;
  }
  // The backend is asked as well, because a voice the manager has given up must also be stopped
  // there.
  EXPECT_LE(audio.backend->Live().size(), 3u);
}

TEST_F(AudioManagerTest, BadClipsAndFilesAreOneLineEachAndNothingPlays) {
  engine::ScopedLogCapture log;
  manager().Play("sfx_broken");
  // The second play must not log again, so the failure to load has to be remembered for the clip.
  manager().Play("sfx_broken");
  EXPECT_EQ(manager().VoiceCount(), 0u);
  EXPECT_EQ(log->Count("[AudioManager] LoadClip: not an Ogg file. Clip=audio/sfx/not_audio.ogg"),
            1u);

  manager().PreloadClip("audio/sfx/nowhere.ogg");
  EXPECT_EQ(
      log->Count("[AudioManager] LoadClip: the clip file is missing. Clip=audio/sfx/nowhere.ogg"),
      1u);

  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadGroups opens it.
  std::ofstream(audio.root / "audio" / "broken.json") << "{ \"groups\": ";
  EXPECT_FALSE(manager().LoadGroups("audio/broken.json"));
  EXPECT_TRUE(log->Contains("not valid JSON. File=audio/broken.json"));
  EXPECT_FALSE(manager().LoadGroups("audio/missing.json"));
  EXPECT_TRUE(log->Contains("missing. File=audio/missing.json"));
  // The groups read before are kept.
  EXPECT_TRUE(manager().HasGroup("sfx_tap"));

  // A group with problems keeps what is sound in it.
  engine::SoundData data = engine::SoundData::FromJson(
      {{"groups",
        {{"g", {{"volume", 3}, {"pitch", {2, 1}}, {"clips", {"sfx/tone_short.ogg", 4}}}}}}},
      "test.json");
  // Three values are bad: a volume of 3, a pitch range that runs from high to low, and a number
  // among the clips. The group itself survives with volume 1 and its one good clip.
  ASSERT_EQ(data.groups.count("g"), 1u);
  EXPECT_FLOAT_EQ(data.groups["g"].volume, 1.0f);
  EXPECT_EQ(data.groups["g"].clips[""].size(), 1u);
  EXPECT_GE(log->CountLevel(engine::LogLevel::Error), 3u);
}

TEST(OggInfoTest, LengthsComeFromTheHeadersAndBrokenFilesSayWhy) {
  const struct {
    const char* file;
    double seconds;
    const char* error;
  } cases[] = {{"tone_short.ogg", 0.25, ""},
               {"tone_long.ogg", 1.0, ""},
               {"tone_low.ogg", 0.5, ""},
               {"not_audio.ogg", 0.0, "not an Ogg file"},
               {"missing.ogg", 0.0, "cannot open the file"}};
  for (const auto& c : cases) {
    std::string error;
    const auto info = engine::ReadOggInfo(audio_test::FixtureClip(c.file), error);
    EXPECT_EQ(error, c.error) << c.file;
    // A broken file has no info to look at, so its case ends with the error text.
    if (c.error[0] != '\0') continue;
    ASSERT_TRUE(info) << c.file;
    EXPECT_NEAR(info->seconds, c.seconds, 1e-3) << c.file;
    EXPECT_EQ(info->sampleRate, 48000) << c.file;
    EXPECT_EQ(info->channels, 2) << c.file;
  }
}

TEST_F(AudioManagerTest, PlaylistsLoopWithACrossFade) {
  manager().PlayPlaylist("music_game");
  const std::string a = "audio/music/a.ogg";
  const std::string b = "audio/music/b.ogg";
  Run(0.75);
  EXPECT_TRUE(Gains(b).empty());
  // Track a (1 s) gives way to b over the last 0.2 s.
  Run(0.15);
  ASSERT_EQ(Gains(a).size(), 1u);
  ASSERT_EQ(Gains(b).size(), 1u);
  // Near the middle of the fade each track has roughly half of the playlist's 0.5. The two ramps
  // add up to that volume throughout, so the music does not dip.
  EXPECT_NEAR(Gains(a)[0] + Gains(b)[0], 0.5f, 0.02f);
  EXPECT_GT(Gains(b)[0], 0.0f);
  Run(0.2);
  EXPECT_TRUE(Gains(a).empty());
  // Track a ended at 1.0 s, and b, which began at 0.8 s, has not reached its own fade at 1.1 s. It
  // plays alone at the full playlist volume.
  EXPECT_FLOAT_EQ(Gains(b).at(0), 0.5f);
  // b (0.5 s) then loops back to a.
  Run(0.5);
  EXPECT_EQ(Gains(a).size(), 1u);
  manager().StopPlaylist("music_game");
  // No frame runs after the stop, so the voices must end at once, without a fade.
  EXPECT_TRUE(audio.backend->Live().empty());
}

TEST_F(AudioManagerTest, LocalizedGroupsFollowTheLanguageAndFallBackToEnglish) {
  const struct {
    const char* language;
    const char* clip;
  } cases[] = {{"ko", "audio/voice/ko/tallo_01_hello.ogg"},
               {"fr", "audio/voice/en/tallo_01_hello.ogg"},
               {"en", "audio/voice/en/tallo_01_hello.ogg"}};
  for (const auto& c : cases) {
    // The language counts at the moment of the play: the groups are not loaded again after a
    // change.
    manager().SetLanguage(c.language);
    manager().Play("vo_tallo_01_hello");
    EXPECT_EQ(AudioAssets::Starts().back()["clip"], c.clip) << c.language;
  }
  const auto& plays = engine::EventRecorder::Section(AudioManager::SECTION);
  bool sawKorean = false;
  for (const auto& e : plays) sawKorean |= e["event"] == "play" && e["language"] == "ko";
  EXPECT_TRUE(sawKorean);
}

}  // namespace
