// The grown-ups gate: its codes, entry rules, timing, closing, and that random input
// opens it only for the right code.
#include "frontend_test_support.h"

#include <set>
#include <sstream>

#include "engine/scene_io.h"
#include "engine/ui/image.h"
#include "frontend/gate_opener.h"

namespace frontend_test {
namespace {

// Builds the grown-ups gate from its prefab on a bare canvas and drives it by direct calls or by
// taps through the input system, stepping the world to let its timers run. Make loads the scene
// and hooks two recorders to the gate's events: successes gathers each reported flag, and
// closedWhileAlive notes whether the gate could still be found when it closed. Neither is reset
// between gates built in one test. The last test leaves the gate's own rules aside and checks who
// hears its events when it is opened through a GateOpener.
class Gate : public FrontEnd {
 protected:
  // A gate on its own canvas, with overrides of its fields.
  ParentGate* Make(nlohmann::json fields = nlohmann::json::object()) {
    nlohmann::json scene = {{"objects",
                             {{{"name", "Canvas"},
                               {"components",
                                {{{"type", "Canvas"},
                                  {"referenceResolution", {1280, 720}},
                                  {"matchWidthOrHeight", 0.5}},
                                 {{"type", "RectTransform"}}}},
                               {"children",
                                {{{"prefab", "prefabs/frontend/parent_gate.json"},
                                  {"overrides", {{"", {{"ParentGate", fields}}}}}}}}}}}};
    engine::SceneIO::LoadSceneJson(world, scene, "gate test");
    // The frame runs before the handlers are added, so an event raised while the gate starts up is
    // not recorded.
    world.Step(STEP);
    ParentGate* gate = world.FindObjectOfType<ParentGate>();
    if (gate) {
      gate->Event_Success.Add(this, [this](bool flag) { successes.push_back(flag); });
      // The gate is looked up again inside the handler instead of using the captured pointer, so
      // the flag turns true only if the world still holds the gate at the moment of the event.
      gate->Event_Close.Add(this, [this] { closedWhileAlive = Gate_() != nullptr; });
    }
    return gate;
  }
  // Inside this class the name Gate means the class itself and hides the base's Gate(). Unlike
  // that one, this lookup does not skip an object that is waiting to be destroyed.
  ParentGate* Gate_() const { return world.FindObjectOfType<ParentGate>(); }

  // No frame passes between the digits, so a whole entry lands at one moment and a wait that
  // follows is measured from its last digit.
  void Type(ParentGate* gate, const std::vector<int32_t>& digits) {
    for (int32_t d : digits) gate->OnClickNumber(d);
  }

  // Each box's image colour and its digit's colour.
  std::vector<engine::Color> BoxColours(ParentGate* gate) {
    // Gives eight colours, box then digit, for boxes 1 to 4. Object names count from 1, while
    // OnClickTextBox counts from 0. The lookups are not checked for null, so the gate must have
    // all four boxes.
    std::vector<engine::Color> out;
    for (int i = 1; i <= 4; ++i) {
      engine::Transform* box = gate->GetTransform().Find("Panel/Boxes/Box " + std::to_string(i));
      out.push_back(box->GetGameObject().GetComponent<engine::Image>()->GetColor());
      out.push_back(box->Find("Digit")->GetGameObject().GetComponent<engine::Text>()->GetColor());
    }
    return out;
  }

  std::vector<bool> successes;
  bool closedWhileAlive = false;
};

TEST_F(Gate, CodesAreFourWordsOfTheTenDigitsWhateverTheLengthOfCodes) {
  for (const nlohmann::json& fields :
       {nlohmann::json::object(), nlohmann::json{{"codes", {"0", "1", "2"}}},
        nlohmann::json{{"codes", nlohmann::json::array()}}}) {
    // Leaves no earlier gate behind, so the lookup in Make can only find the new one.
    world.UnloadAllScenes();
    ParentGate* gate = Make(fields);
    ASSERT_NE(gate, nullptr);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
      // Hidden and shown again to ask for a fresh code. One code has at most four different
      // digits, so all ten can turn up in seen only if the code changes between showings.
      gate->GetGameObject().SetActive(false);
      gate->Show();
      const auto& code = gate->CodeValues();
      ASSERT_EQ(code.size(), 4u);
      std::string expected;
      for (size_t k = 0; k < code.size(); ++k) {
        ASSERT_GE(code[k], 0);
        ASSERT_LE(code[k], 9);
        seen.insert(code[k]);
        // Words are joined by a comma and a space with none after the last: at k = 3, k + 1 is 4,
        // which is not below the size, so nothing is added.
        expected +=
            ParentGate::GetTranslationForNumber(code[k]) + (k + 1 < code.size() ? ", " : "");
      }
      ASSERT_EQ(TextOf("Canvas/Parent Gate/Panel/Code"), expected);
    }
    EXPECT_EQ(seen.size(), 10u) << fields.dump();
  }
}

TEST_F(Gate, NumberWordsFollowTheLanguageAndFallBackToEnglish) {
  localization->SelectLocale("ko");
  EXPECT_EQ(ParentGate::GetTranslationForNumber(3), "삼");
  localization->SelectLocale("en");
  EXPECT_EQ(ParentGate::GetTranslationForNumber(9), "nine");
  // 10 and -1 lie just outside the digits at either end, and both must give an empty word.
  EXPECT_EQ(ParentGate::GetTranslationForNumber(10), "");
  EXPECT_EQ(ParentGate::GetTranslationForNumber(-1), "");
}

TEST_F(Gate, RightCodeSucceedsOnceAfterTwoSecondsAndTheKeypadStaysDead) {
  ParentGate* gate = Make();
  // A copy, so later comparisons hold whatever the gate does to its own list.
  const auto code = gate->CodeValues();
  Type(gate, code);
  EXPECT_TRUE(gate->IsTestingCode());
  Run(1.9f);
  // One up modulo 10 is a valid digit that differs from the first one, even for 9, which becomes
  // 0. Typed 0.1 seconds before the verdict, it must neither raise success early nor call it off.
  Type(gate, {(code[0] + 1) % 10});
  EXPECT_TRUE(successes.empty());
  Run(0.2f);
  EXPECT_EQ(successes, std::vector<bool>{true});
  Type(gate, code);
  // Longer than the two seconds a verdict takes, so a second success from the retyped code would
  // have arrived by now.
  Run(3.0f);
  EXPECT_EQ(successes.size(), 1u);
}

TEST_F(Gate, WrongCodeShowsWrongColourForASecondThenClears) {
  ParentGate* gate = Make({{"colorNormal", "#0000FF"}, {"colorWrong", "#FF0000"}});
  const auto code = gate->CodeValues();
  auto wrongCode = code;
  // Adding 5 modulo 10 changes any digit, for example 7 to 2. The first three digits stay right,
  // yet all four boxes must take the wrong colour.
  wrongCode[3] = (wrongCode[3] + 5) % 10;
  Type(gate, wrongCode);
  for (const auto& c : BoxColours(gate)) EXPECT_EQ(c, engine::Color(1, 0, 0, 1));
  Type(gate, {1});  // ignored while the entry is shown
  Run(0.9f);
  EXPECT_EQ(gate->UserCode(), wrongCode);
  Run(0.2f);
  for (const auto& c : BoxColours(gate)) EXPECT_EQ(c, engine::Color(0, 0, 1, 1));
  // -1 marks an empty box.
  EXPECT_EQ(gate->UserCode(), std::vector<int32_t>(4, -1));
  EXPECT_EQ(gate->Index(), 0);
  EXPECT_EQ(gate->CodeValues(), code);
  EXPECT_TRUE(successes.empty());
}

// Wrong entries in a row never lock the keypad: the right code after five of them opens
// the gate as the first try would.
TEST_F(Gate, ManyWrongEntriesNeverLockTheKeypad) {
  ParentGate* gate = Make();
  const auto code = gate->CodeValues();
  auto wrongCode = code;
  wrongCode[0] = (wrongCode[0] + 1) % 10;
  for (int i = 0; i < 5; ++i) {
    Type(gate, wrongCode);
    // Outlasts the one second for which a wrong entry is shown; digits typed sooner would be
    // ignored and the next round would not be a full entry.
    Run(1.1f);
  }
  Type(gate, code);
  EXPECT_TRUE(gate->IsTestingCode());
  Run(2.1f);
  EXPECT_EQ(successes, std::vector<bool>{true});
}

TEST_F(Gate, BoxesAndCursorFollowTheirRules) {
  struct Case {
    const char* name;
    int codeLen;
    std::vector<std::pair<char, int>> steps;  // 'd' digit, 'b' box tap
    std::vector<int32_t> userCode;
    int index;
    int warnings;
  };
  // Boxes count from 0 and each row leaves one at -1, so no entry is ever complete and judged. In
  // the second row the cursor starts at box 2: 4 goes there, 5 goes to box 3, the cursor stays at
  // 3, and 6 replaces the 5. With three boxes, 8 goes to box 1, 9 to box 2, and 0 replaces the 9.
  const Case cases[] = {
      {"three digits, back to the first box, a new first digit",
       4,
       {{'d', 1}, {'d', 2}, {'d', 3}, {'b', 0}, {'d', 7}},
       {7, 2, 3, -1},
       1,
       0},
      {"entry begun at a later box overwrites the last box",
       4,
       {{'b', 2}, {'d', 4}, {'d', 5}, {'d', 6}},
       {-1, -1, 4, 6},
       3,
       0},
      {"a box outside the code is logged and ignored",
       4,
       {{'d', 1}, {'b', 4}, {'b', -1}, {'d', 2}},
       {1, 2, -1, -1},
       2,
       2},
      {"the cursor stops at the last box of a shorter code",
       3,
       {{'b', 1}, {'d', 8}, {'d', 9}, {'d', 0}},
       {-1, 8, 0},
       2,
       0},
      {"a digit outside 0 to 9 is logged and ignored",
       4,
       {{'d', 12}, {'d', 3}},
       {3, -1, -1, -1},
       1,
       1},
  };
  for (const Case& c : cases) {
    world.UnloadAllScenes();
    // Cleared before the gate is built, so a warning logged while building it would count against
    // the row too.
    log->Clear();
    ParentGate* gate = Make({{"codeLen", c.codeLen}});
    for (const auto& [kind, value] : c.steps) {
      if (kind == 'd')
        gate->OnClickNumber(value);
      else
        gate->OnClickTextBox(value);
    }
    EXPECT_EQ(gate->UserCode(), c.userCode) << c.name;
    EXPECT_EQ(gate->Index(), c.index) << c.name;
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), static_cast<size_t>(c.warnings))
        << c.name;
  }
}

TEST_F(Gate, CloseRaisesBeforeDestroyingAndCancelsAPendingSuccess) {
  ParentGate* gate = Make();
  Type(gate, gate->CodeValues());
  gate->OnCloseClick();
  EXPECT_TRUE(closedWhileAlive);
  // Passes the two seconds after which the typed code would have succeeded, had closing not
  // cancelled it.
  Run(3.0f);
  EXPECT_TRUE(successes.empty());
  EXPECT_EQ(Gate_(), nullptr);
}

// Random keypad presses, box taps and Backspace: every success comes from an entry
// equal to the code on display.
TEST_F(Gate, RandomSequencesOpenOnlyForTheRightCode) {
  // With both durations at zero a verdict falls within the two frames stepped below, which keeps
  // 100,000 sequences affordable.
  ParentGate* gate = Make({{"correctDuration", 0.0}, {"wrongDuration", 0.0}});
  ASSERT_NE(gate, nullptr);
  std::mt19937 rng(1234);
  int opened = 0;
  int rightEntries = 0;
  for (int sequence = 0; sequence < 100000; ++sequence) {
    const int length = 1 + static_cast<int>(rng() % 8);
    for (int a = 0; a < length; ++a) {
      // Seven in ten actions are digits, two are box taps and one is Backspace. Nothing clears the
      // boxes between sequences, so an entry may span several of them.
      const auto kind = static_cast<unsigned>(rng() % 10);
      if (kind < 7) {
        gate->OnKeyDown(std::to_string(rng() % 10));
      } else if (kind < 9) {
        gate->OnClickTextBox(static_cast<int>(rng() % 4));
      } else {
        gate->OnKeyDown("Backspace");
      }
      if (!gate->IsTestingCode()) continue;
      // Must be read before the steps, because a wrong entry is wiped once its time is up.
      const bool right = gate->UserCode() == gate->CodeValues();
      rightEntries += right;
      const size_t before = successes.size();
      world.Step(STEP);
      world.Step(STEP);
      ASSERT_EQ(successes.size() - before, right ? 1u : 0u) << "sequence " << sequence;
      if (right) {
        ++opened;
        // The keypad stays dead after a success, so the gate is shown anew with a new code.
        gate->GetGameObject().SetActive(false);
        gate->Show();
      }
    }
  }
  // Guards against a run that proves nothing because the right code never came up.
  EXPECT_GT(rightEntries, 0);
  EXPECT_EQ(opened, rightEntries);
}

// A child tapping the keypad at random for a while does not get in.
TEST_F(Gate, AQuickRunOfRandomTapsDoesNotOpenIt) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    world.UnloadAllScenes();
    // Seeded before the gate is built, so that a rerun meets the same conditions.
    engine::Random::Seed(seed);
    ParentGate* gate = Make();
    std::vector<engine::GameObject*> targets;
    for (int d = 0; d <= 9; ++d)
      targets.push_back(world.Find("Canvas/Parent Gate/Panel/Keypad/Key " + std::to_string(d)));
    for (int b = 1; b <= 4; ++b)
      targets.push_back(world.Find("Canvas/Parent Gate/Panel/Boxes/Box " + std::to_string(b)));
    std::mt19937 rng(static_cast<uint32_t>(seed));
    for (int tap = 0; tap < 240; ++tap) {  // 40 seconds at six taps a second
      // Ten of the fourteen targets are digits, so about 171 of 240 taps type one: at most some 42
      // full entries against 10,000 codes. The chance of a hit is small but not zero; the fixed
      // seeds make the outcome repeat.
      ASSERT_TRUE(Tap(targets[rng() % targets.size()]));
      Run(7 * STEP);
    }
    EXPECT_TRUE(successes.empty()) << "seed " << seed;
    EXPECT_NE(gate, nullptr);
  }
}

// A screen that opens its gates through the shared opener.
class GateListener : public engine::Component {
 public:
  void OnSuccess(bool) { ++successes; }
  void OnClose() { ++closes; }
  frontend::GateOpener opener;
  int successes = 0;
  int closes = 0;
};

TEST_F(Gate, OpenerHandlersEndWhenForgottenAndWhenTheirOwnerGoes) {
  Make();
  // The gate built by Make serves as the template; Open must return another object, not this one.
  engine::GameObject* gateTemplate = &Gate_()->GetGameObject();
  engine::GameObject* owner = world.CreateObject("Opener");
  GateListener* listener = owner->AddComponent<GateListener>();
  auto open = [&] {
    return listener->opener.Open(gateTemplate, "Opener", *listener, &GateListener::OnSuccess,
                                 &GateListener::OnClose);
  };

  ParentGate* gate = open();
  ASSERT_NE(gate, nullptr);
  EXPECT_NE(&gate->GetGameObject(), gateTemplate);
  EXPECT_EQ(gate->CodeValues().size(), 4u);
  // Raised by hand, so the wiring is tested without typing a code or waiting.
  gate->Event_Success.Raise(true);
  gate->Event_Close.Raise();
  EXPECT_EQ(listener->successes, 1);
  EXPECT_EQ(listener->closes, 1);

  // Forgotten: the gate stands, but no longer reaches the screen.
  EXPECT_EQ(listener->opener.Forget(), gate);
  EXPECT_EQ(listener->opener.Get(), nullptr);
  EXPECT_FALSE(gate->Event_Success.HasSubscribers());
  EXPECT_FALSE(gate->Event_Close.HasSubscribers());

  // The screen goes while its gate stands: the gate's events reach nothing.
  ParentGate* second = open();
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->Event_Success.HasSubscribers());
  // The listener is gone from here on, so neither it nor the open lambda may be used again. A
  // handler left on the gate would call into a destroyed object.
  world.DestroyImmediate(owner);
  EXPECT_FALSE(second->Event_Success.HasSubscribers());
  EXPECT_FALSE(second->Event_Close.HasSubscribers());
  second->Event_Close.Raise();

  // A missing template gives null and a log line tagged with the name passed in.
  frontend::GateOpener orphan;
  GateListener* other = world.CreateObject("Other")->AddComponent<GateListener>();
  EXPECT_EQ(orphan.Open(nullptr, "Other", *other, &GateListener::OnSuccess,
                        &GateListener::OnClose),
            nullptr);
  EXPECT_TRUE(log->Contains("[Other] OpenGate: the gate template is missing."));
}

}  // namespace
}  // namespace frontend_test
