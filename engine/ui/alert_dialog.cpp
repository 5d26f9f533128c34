/*
 * Shows a modal alert as a root object of the world and turns a tap or a key into one answer. Show
 * first fills an instance of the prefab and, if that fails, builds the same hierarchy in code;
 * both ways use the same names for panel, texts and buttons and attach the same kind of click
 * listener. Taps and keys meet in Answer, which marks the alert as answered, records the event,
 * destroys the object and then runs the chosen action. A rising order number ranks open alerts,
 * both for drawing and for choosing which one hears the keys.
 */
#include "engine/ui/alert_dialog.h"

#include <algorithm>

#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/render/screen.h"
#include "engine/scene_io.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace engine {

namespace {

// The look: a white rounded card on a dimmed screen, dark friendly type, big pill
// buttons (the positive one green).
constexpr Color SCRIM = Color::Bytes(24, 20, 48, 150);
constexpr Color CARD = Color::Bytes(255, 255, 255);
constexpr Color INK = Color::Bytes(46, 42, 64);
constexpr Color SOFT_INK = Color::Bytes(84, 78, 110);
constexpr Color POSITIVE = Color::Bytes(52, 178, 96);
constexpr Color NEGATIVE = Color::Bytes(232, 229, 242);
constexpr Color NEUTRAL = Color::Bytes(255, 214, 102);
constexpr const char* CARD_SPRITE = "art/ui/alert_panel.svg";
constexpr const char* BUTTON_SPRITE = "art/ui/alert_button.svg";
constexpr const char* PREFAB_PATH = "prefabs/ui/alert_dialog.json";
constexpr glm::vec2 CARD_SIZE{760.0f, 460.0f};
constexpr float MARGIN = 36.0f;
constexpr float BUTTON_HEIGHT = 104.0f;
constexpr float BUTTON_GAP = 24.0f;

// Taken in Show only after its checks pass, and shared by all worlds, so a later alert has the
// larger number.
uint64_t NEXT_ORDER = 1;
// The frame in which an alert last took a key: one key press answers one alert only,
// even when answering it uncovers another.
struct KeyTaken {
  // World, frame and time must all match for a key to count as already taken. A null world matches
  // no real one, so the first key gets through.
  const World* world = nullptr;
  uint64_t frame = 0;
  double time = -1.0;
};
KeyTaken KEY_TAKEN;

RectTransform* AddRect(GameObject& go, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                       glm::vec2 size, glm::vec2 position) {
  auto* rect = go.AddComponent<RectTransform>();
  rect->SetAnchors(anchorMin, anchorMax);
  rect->Pivot = pivot;
  rect->SizeDelta = size;
  rect->SetAnchoredPosition(position);
  return rect;
}

Text* AddText(GameObject& go, const std::string& text, float size, const Color& color) {
  auto* label = go.AddComponent<Text>();
  label->SetText(text);
  label->FontSize = size;
  label->SetColor(color);
  label->Alignment = TextAnchor::MiddleCenter;
  label->Wrap = true;
  // Lets the pointer through the text, so a tap on a button's label lands on the button behind it.
  label->RaycastTarget = false;
  return label;
}

// The label alone decides: a button with an action but no label counts as absent.
bool HasButton(const AlertButton& button) {
  return !button.Label.empty();
}

}  // namespace

std::string_view AlertAnswerName(AlertAnswer answer) {
  switch (answer) {
    case AlertAnswer::Positive:
      return "positive";
    case AlertAnswer::Negative:
      return "negative";
    case AlertAnswer::Neutral:
      return "neutral";
    case AlertAnswer::Dismissed:
      return "dismissed";
  }
  return "dismissed";
}

AlertDialog* AlertDialog::Show(const AlertContent& content) {
  World* world = Services::OfRun().FindWorld();
  if (!world) {
    Log::Error("[AlertDialog] Show: there is no world to show the alert in. Detail=" +
               content.Title);
    return nullptr;
  }
  // Without a button no tap could close the alert, while its blocker would still cover the screen,
  // so it is refused before anything is created.
  if (!HasButton(content.Positive) && !HasButton(content.Negative) && !HasButton(content.Neutral)) {
    Log::Error("[AlertDialog] Show: the alert has no button. Detail=" + content.Title);
    return nullptr;
  }
  const uint64_t order = NEXT_ORDER++;
  AlertDialog* alert = nullptr;
  if (GameObject* root = SceneIO::Instantiate(*world, PREFAB_PATH)) {
    root->SetName(OBJECT_NAME);
    alert = root->AddComponent<AlertDialog>();
    // FillFromPrefab reads both content and order, so they must be set before it runs.
    alert->content = content;
    alert->order = order;
    if (const std::string missing = alert->FillFromPrefab(); !missing.empty()) {
      Log::Error(std::string("[AlertDialog] Show: the alert prefab cannot be used; showing the "
                             "built-in alert. Detail=") +
                 PREFAB_PATH + ": " + missing);
      // Removed at once, so the rejected instance does not stand beside the built-in alert under
      // the same name.
      world->DestroyImmediate(root);
      alert = nullptr;
    }
  }
  if (!alert) {
    alert = world->CreateObject(OBJECT_NAME)->AddComponent<AlertDialog>();
    alert->content = content;
    alert->order = order;
    alert->Build();
  }

  // The labels are recorded as positive, negative, neutral, which is not their left-to-right order
  // on screen.
  nlohmann::json buttons = nlohmann::json::array();
  for (const AlertButton* b : {&content.Positive, &content.Negative, &content.Neutral}) {
    if (HasButton(*b)) buttons.push_back(b->Label);
  }
  EventRecorder::Record("alerts", {{"action", "shown"},
                                   {"title", content.Title},
                                   {"message", content.Message},
                                   {"buttons", buttons}});
  return alert;
}

AlertDialog* AlertDialog::Top() {
  World* world = Services::OfRun().FindWorld();
  if (!world) return nullptr;
  AlertDialog* top = nullptr;
  for (AlertDialog* alert : world->FindObjectsOfType<AlertDialog>()) {
    // An answered alert is passed over even if its object still exists, so the next one below
    // becomes the top as soon as the answer is given.
    if (!alert->answered && (!top || alert->order > top->order)) top = alert;
  }
  return top;
}

// Looks up all the parts before changing any, and returns a text naming the first one missing. All
// three buttons must be present in the prefab, even those this alert will not show.
std::string AlertDialog::FillFromPrefab() {
  GameObject& root = GetGameObject();
  Transform& top = root.GetTransform();
  auto* canvas = root.GetComponent<Canvas>();
  Transform* panel = top.Find("Panel");
  RectTransform* panelRect = panel ? panel->GetGameObject().GetComponent<RectTransform>() : nullptr;
  auto textAt = [&](const char* path) -> Text* {
    Transform* t = top.Find(path);
    return t ? t->GetGameObject().GetComponent<Text>() : nullptr;
  };
  Text* title = textAt("Panel/Title");
  Text* message = textAt("Panel/Message");
  if (!canvas) return "no Canvas on the root";
  if (!panelRect) return "no Panel with a RectTransform";
  if (!title || !message) return "no Text at Panel/Title or Panel/Message";
  struct Slot {
    const char* name;
    const AlertButton* button;
    AlertAnswer answer;
    Button* control = nullptr;
    Text* label = nullptr;
  };
  // The array order is the left-to-right order of the row.
  Slot slots[] = {{"Neutral", &content.Neutral, AlertAnswer::Neutral},
                  {"Negative", &content.Negative, AlertAnswer::Negative},
                  {"Positive", &content.Positive, AlertAnswer::Positive}};
  for (Slot& slot : slots) {
    Transform* t = panel->Find(slot.name);
    slot.control = t ? t->GetGameObject().GetComponent<Button>() : nullptr;
    slot.label = textAt((std::string("Panel/") + slot.name + "/Label").c_str());
    if (!slot.control || !slot.label ||
        !slot.control->GetGameObject().GetComponent<RectTransform>()) {
      return std::string("no Button with a RectTransform and a Label text at Panel/") + slot.name;
    }
  }

  // Added to the prefab's own sorting order. From order 1000 on the added value stays the same,
  // and canvases with equal sorting order draw in the order they were created.
  canvas->SortingOrder += static_cast<int>(std::min<uint64_t>(order, 1000));
  const Rect screen = canvas->RectFor(Screen::Size());
  panelRect->SizeDelta.x = std::min(panelRect->SizeDelta.x, screen.width - 2 * MARGIN);
  title->SetText(content.Title);
  message->SetText(content.Message);
  std::vector<RectTransform*> row;
  for (Slot& slot : slots) {
    if (!HasButton(*slot.button)) {
      // The slot's control and label pointers dangle after this, so the font loop below tests
      // HasButton again before it touches a label.
      GetWorld().DestroyImmediate(&slot.control->GetGameObject());
      continue;
    }
    slot.label->SetText(slot.button->Label);
    // A copy for the listener to capture, since the slots end with this function and the listener
    // lives on.
    const AlertAnswer answer = slot.answer;
    slot.control->OnClick.Add(this, [this, answer] { Answer(answer, "tap"); });
    row.push_back(slot.control->GetGameObject().GetComponent<RectTransform>());
  }
  // Must follow the narrowing of the panel above, as the button widths are derived from the final
  // panel width.
  LayOutRow(panelRect->SizeDelta.x, row);
  if (row.size() > 2) {
    for (Slot& slot : slots) {
      if (HasButton(*slot.button)) slot.label->FontSize *= 0.88f;
    }
  }
  return {};
}

// Gives all buttons one width: that of the first, or less if the row would not fit between the
// margins. With a 760 panel and three buttons 300 wide, each gets (760 - 72 - 48) / 3 = 213.3, the
// row is 688 wide, and the centres fall at x = -237.3, 0 and 237.3. Each button keeps its y.
void AlertDialog::LayOutRow(float panelWidth, const std::vector<RectTransform*>& row) {
  if (row.empty()) return;
  const float count = static_cast<float>(row.size());
  const float preferred = row.front()->SizeDelta.x;
  const float width =
      std::min(preferred, (panelWidth - 2 * MARGIN - (count - 1) * BUTTON_GAP) / count);
  const float rowWidth = count * width + (count - 1) * BUTTON_GAP;
  for (size_t i = 0; i < row.size(); ++i) {
    row[i]->SizeDelta.x = width;
    const float x = -rowWidth / 2 + width / 2 + static_cast<float>(i) * (width + BUTTON_GAP);
    row[i]->SetAnchoredPosition({x, row[i]->AnchoredPosition().y});
  }
}

void AlertDialog::Build() {
  GameObject& root = GetGameObject();
  auto* canvas = root.AddComponent<Canvas>();
  // The third alert gets 30000 + 3 = 30003; the cap keeps the sum at 31000 or below.
  canvas->SortingOrder = SORTING_ORDER + static_cast<int>(std::min<uint64_t>(order, 1000));
  // Set before RectFor is called below, because the blend changes the canvas scale and so the
  // width measured in canvas units.
  canvas->MatchWidthOrHeight = 0.5f;

  World& world = GetWorld();
  // Created before the panel, because siblings draw in hierarchy order and the blocker has to lie
  // beneath the card.
  GameObject* scrim = world.CreateObject("Blocker", &root.GetTransform());
  AddRect(*scrim, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  scrim->AddComponent<Image>()->SetColor(SCRIM);

  // The card fits narrow (portrait) screens too.
  const Rect screen = canvas->RectFor(Screen::Size());
  // On a 720 x 1280 screen the blended scale is 1, so the canvas is 720 units wide and the card
  // shrinks from 760 to 720 - 72 = 648.
  const glm::vec2 size{std::min(CARD_SIZE.x, screen.width - 2 * MARGIN), CARD_SIZE.y};
  GameObject* panel = world.CreateObject("Panel", &root.GetTransform());
  AddRect(*panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, {0, 0});
  auto* card = panel->AddComponent<Image>();
  card->SetSprite(CARD_SPRITE);
  card->SetColor(CARD);

  GameObject* title = world.CreateObject("Title", &panel->GetTransform());
  // The anchors span the card's width, so the negative width insets the text by MARGIN on each
  // side.
  AddRect(*title, {0, 1}, {1, 1}, {0.5f, 1}, {-2 * MARGIN, 70}, {0, -MARGIN});
  AddText(*title, content.Title, 46, INK);

  GameObject* message = world.CreateObject("Message", &panel->GetTransform());
  // Runs from 116 to 306 units below the card's top. The buttons reach up to 320 below it, which
  // leaves a gap of 14.
  AddRect(*message, {0, 1}, {1, 1}, {0.5f, 1}, {-2 * MARGIN, 190}, {0, -MARGIN - 80});
  AddText(*message, content.Message, 32, SOFT_INK);

  // Left to right: the third button, the negative one, the positive one.
  const AlertButton* shown[] = {&content.Neutral, &content.Negative, &content.Positive};
  const char* names[] = {"Neutral", "Negative", "Positive"};
  const AlertAnswer answers[] = {AlertAnswer::Neutral, AlertAnswer::Negative,
                                 AlertAnswer::Positive};
  // Counted before the first button is made, since each button's width and x depend on how many
  // share the row.
  const int count = static_cast<int>(std::count_if(
      std::begin(shown), std::end(shown), [](const AlertButton* b) { return HasButton(*b); }));
  int index = 0;
  for (int i = 0; i < 3; ++i) {
    if (!HasButton(*shown[i])) continue;
    // The index advances only for buttons that are shown, so a missing one leaves no hole in the
    // row.
    MakeButton(*panel, names[i], *shown[i], answers[i], index++, count);
  }
}

// Follows the same arithmetic as LayOutRow, with 300 as the widest button. Two buttons on a 760
// card could be 332 wide, so they stay at 300 and sit at x = -162 and 162. The panel needs its
// RectTransform before this is called.
Button* AlertDialog::MakeButton(GameObject& panel, const char* name, const AlertButton& button,
                                AlertAnswer answer, int index, int count) {
  World& world = GetWorld();
  const float panelWidth = panel.GetComponent<RectTransform>()->SizeDelta.x;
  const float width =
      std::min(300.0f, (panelWidth - 2 * MARGIN - static_cast<float>(count - 1) * BUTTON_GAP) /
                           static_cast<float>(count));
  const float rowWidth =
      static_cast<float>(count) * width + static_cast<float>(count - 1) * BUTTON_GAP;
  const float x = -rowWidth / 2 + width / 2 + static_cast<float>(index) * (width + BUTTON_GAP);

  GameObject* go = world.CreateObject(name, &panel.GetTransform());
  AddRect(*go, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {width, BUTTON_HEIGHT}, {x, MARGIN});
  auto* image = go->AddComponent<Image>();
  image->SetSprite(BUTTON_SPRITE);
  const bool positive = answer == AlertAnswer::Positive;
  image->SetColor(positive ? POSITIVE : answer == AlertAnswer::Negative ? NEGATIVE : NEUTRAL);
  auto* control = go->AddComponent<Button>();
  control->OnClick.Add(this, [this, answer] { Answer(answer, "tap"); });

  GameObject* label = world.CreateObject("Label", &go->GetTransform());
  AddRect(*label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-24, 0}, {0, 0});
  AddText(*label, button.Label, count > 2 ? 30.0f : 34.0f, positive ? Color::White() : INK);
  return control;
}

void AlertDialog::Answer(AlertAnswer answer, std::string_view via) {
  if (answered) return;
  const AlertButton* button = answer == AlertAnswer::Positive   ? &content.Positive
                              : answer == AlertAnswer::Negative ? &content.Negative
                              : answer == AlertAnswer::Neutral  ? &content.Neutral
                                                                : nullptr;
  // Returns before the alert is marked, so asking for a missing button leaves it open for another
  // answer.
  if (button && !HasButton(*button)) return;
  // Set before the action can run, so a nested or repeated call returns at the top and Top no
  // longer finds this alert.
  answered = true;
  EventRecorder::Record("alerts", {{"action", button ? "pressed" : "dismissed"},
                                   {"button", std::string(AlertAnswerName(answer))},
                                   {"label", button ? button->Label : std::string()},
                                   {"via", std::string(via)}});
  // Copied out because content belongs to the component being destroyed. A dismissal has no button
  // and leaves the function empty.
  std::function<void()> action = button ? button->Action : nullptr;
  GetWorld().Destroy(&GetGameObject());
  // The action runs after the alert is closed, so it may open the next one.
  if (action) action();
}

void AlertDialog::OnKeyDown(const std::string& key) {
  if (answered || Top() != this) return;
  const bool enter = key == "Return" || key == "Enter";
  if (!enter && key != "Escape") return;
  const Clock& clock = GetWorld().GetClock();
  const KeyTaken now{&GetWorld(), clock.frameCount, clock.unscaledTime};
  // Once the top alert has answered, the one below passes the Top test and may hear the same key
  // press. The matching world, frame and time stop it here.
  if (KEY_TAKEN.world == now.world && KEY_TAKEN.frame == now.frame && KEY_TAKEN.time == now.time) {
    return;
  }
  // The key is used up even when Answer then does nothing, as with Enter on an alert that has no
  // positive button.
  KEY_TAKEN = now;
  if (enter) {
    Answer(AlertAnswer::Positive, "key");
  } else if (key == "Escape") {
    Answer(HasButton(content.Negative) ? AlertAnswer::Negative : AlertAnswer::Dismissed, "key");
  }
}

void AlertDialog::OnDestroy() {
  // Covers an alert destroyed without an answer: a later Answer on it returns early and no action
  // runs.
  answered = true;
}

}  // namespace engine
