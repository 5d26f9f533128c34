#pragma once
// A modal alert drawn by the game's own UI: a title, a message and up to three big
// buttons (positive, negative and an optional third, "neutral"), over a dimmed screen
// that catches every tap beneath it. Its look is the prefab
// prefabs/ui/alert_dialog.json (root canvas; Blocker; Panel with Title, Message and the
// buttons Neutral, Negative, Positive, each with a Label text); the buttons shown are
// laid out in one row. When the prefab is missing or lacks one of those parts, one error
// line names it and a built-in alert of the same look is shown instead.
//
//   engine::AlertContent alert;
//   alert.Title = "Feedback";
//   alert.Message = "Are you enjoying the game?";
//   alert.Positive = {"Yes", [this] { ShowRatePopup(); }};
//   alert.Negative = {"No", {}};
//   engine::AlertDialog::Show(alert);
//
// A button is pressed by a tap, by Enter ("Return" or "Enter": the positive button) or by Escape
// (the negative one; with no negative button Escape closes the alert without an answer). Keys reach
// only the topmost open alert. The first answer closes the alert at once (a second tap or key in
// the same frame does nothing) and then runs that button's action, which may show the next alert.
//
// The alert is a root object "AlertDialog" of the active scene, so scripts press its
// buttons with "tap AlertDialog/Panel/Positive" (".../Negative", ".../Neutral"). What
// it shows and every answer are recorded in the "alerts" section of the event
// recorder: {"action": "shown", "title", "message", "buttons"} and {"action":
// "pressed" | "dismissed", "button", "label", "via": "tap" | "key"}.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/pointer_handler.h"
#include "engine/object.h"

namespace engine {

class Button;
class RectTransform;

struct AlertButton {
  std::string Label;  // empty: no such button
  std::function<void()> Action;
};

struct AlertContent {
  std::string Title;
  std::string Message;
  AlertButton Positive;
  AlertButton Negative;
  AlertButton Neutral;
};

enum class AlertAnswer { Positive, Negative, Neutral, Dismissed };
std::string_view AlertAnswerName(AlertAnswer answer);

class AlertDialog : public Component, public KeyHandler {
 public:
  static constexpr int SORTING_ORDER = 30000;
  static constexpr const char* OBJECT_NAME = "AlertDialog";

  // Shows the alert in the current world; null (with an error line) without a world
  // or without any button.
  static AlertDialog* Show(const AlertContent& content);
  // The topmost open alert, or null.
  static AlertDialog* Top();

  const AlertContent& Content() const { return content; }
  bool IsAnswered() const { return answered; }

  // Answers as if that button was pressed (a missing button does nothing).
  void Answer(AlertAnswer answer, std::string_view via = "code");

  void OnKeyDown(const std::string& key) override;

 protected:
  void OnDestroy() override;

 private:
  // Fills the instance of the alert prefab; what is missing from it, or empty.
  std::string FillFromPrefab();
  // The built-in alert, for when the prefab cannot be used.
  void Build();
  static void LayOutRow(float panelWidth, const std::vector<RectTransform*>& row);
  Button* MakeButton(GameObject& panel, const char* name, const AlertButton& button,
                     AlertAnswer answer, int index, int count);

  AlertContent content;
  bool answered = false;
  uint64_t order = 0;  // larger: shown later, drawn on top
};

}  // namespace engine
