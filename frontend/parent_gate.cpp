/*
 * Runs a small code-entry cycle. Enabling the object draws a code and empties the boxes; each
 * digit then goes into the box at index, and once no box is empty the entry is compared with the
 * code. The result is shown for a while through a delayed call, which either raises the success
 * event or empties the boxes for another try with the same code. Two flags, isTestingCode and
 * succeeded, hold back digits meanwhile, and disabling or closing the gate cancels the delayed
 * call.
 */
#include "frontend/parent_gate.h"

#include <array>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/services.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_action.h"
#include "engine/world.h"

namespace {
const engine::RegisterComponent<ParentGate> REGISTER{"ParentGate"};
const engine::RegisterUiAction<ParentGate> NUMBER{"ParentGate", "OnClickNumber",
                                                  &ParentGate::OnClickNumber};
const engine::RegisterUiAction<ParentGate> BOX{"ParentGate", "OnClickTextBox",
                                               &ParentGate::OnClickTextBox};
const engine::RegisterUiAction<ParentGate> CLOSE{"ParentGate", "OnCloseClick",
                                                 &ParentGate::OnCloseClick};

// Indexed by the digit itself, so the order must stay zero to nine.
constexpr std::array<const char*, ParentGate::DIGIT_VALUES> NUMBER_KEYS = {
    "parentgate-zero", "parentgate-one", "parentgate-two",   "parentgate-three", "parentgate-four",
    "parentgate-five", "parentgate-six", "parentgate-seven", "parentgate-eight", "parentgate-nine"};
}  // namespace

void ParentGate::Fields(engine::FieldIO& io) {
  io("textCodeDisplay", textCodeDisplay);
  io("codeLen", codeLen);
  io("correctDuration", correctDuration);
  io("wrongDuration", wrongDuration);
  io("codes", codes);
  io("textBoxes", textBoxes);
  io("boxImages", boxImages);
  io("colorNormal", colorNormal);
  io("colorCorrect", colorCorrect);
  io("colorWrong", colorWrong);
  io("btnClose", btnClose);
  io("modalBlock", modalBlock);
}

void ParentGate::State(engine::FieldIO& io) {
  io("codeValues", codeValues);
  io("userCode", userCode);
  io("index", index);
  io("isTestingCode", isTestingCode);
}

std::string ParentGate::GetTranslationForNumber(int32_t value) {
  if (value < 0 || value >= DIGIT_VALUES) return {};
  return engine::Services::OfRun().Localization().GetString(
      engine::Localization::STRING_TABLE, NUMBER_KEYS[static_cast<size_t>(value)]);
}

void ParentGate::Show() {
  GetGameObject().SetActive(true);
}

void ParentGate::OnEnable() {
  if (codeLen < 1) {
    engine::Log::Warning("[ParentGate] OnEnable: codeLen must be at least 1; using 4. Value=" +
                         std::to_string(codeLen));
    // The entry needs at least one box: index is held between 0 and codeLen - 1, which would be an
    // empty range otherwise.
    codeLen = 4;
  }
  if (!codes.empty() && codes.size() != static_cast<size_t>(DIGIT_VALUES)) {
    engine::Log::Warning(
        "[ParentGate] GenerateCode: the code is drawn from the ten digits whatever the length "
        "of codes. Count=" +
        std::to_string(codes.size()));
  }
  // A delayed call from an earlier showing must not act on the new code.
  CancelInvokes();
  succeeded = false;
  GenerateCode();
  index = 0;
}

void ParentGate::OnDisable() {
  CancelInvokes();
}

void ParentGate::GenerateCode() {
  codeValues.clear();
  for (int32_t i = 0; i < codeLen; ++i)
    codeValues.push_back(engine::Random::Range(0, DIGIT_VALUES));
  // Clears the previous entry and also ends the testing state that a success leaves on.
  ResetUserInput();
  std::string display;
  for (size_t i = 0; i < codeValues.size(); ++i) {
    display += GetTranslationForNumber(codeValues[i]);
    if (i + 1 < codeValues.size()) display += ", ";
  }
  if (engine::Text* text = textCodeDisplay.Get()) text->SetText(display);
}

void ParentGate::ResetUserInput() {
  // -1 marks an empty box, because 0 is a digit that can be typed.
  userCode.assign(static_cast<size_t>(codeLen), -1);
  for (int32_t i = 0; i < codeLen; ++i) ShowDigit(i, "");
  ResetBoxColor();
  isTestingCode = false;
}

void ParentGate::ShowDigit(int32_t position, const std::string& text) {
  // A code longer than the list of boxes still works: the extra digits are stored and checked but
  // not displayed.
  if (position < 0 || static_cast<size_t>(position) >= textBoxes.size()) return;
  if (engine::Text* box = textBoxes[static_cast<size_t>(position)].Get()) box->SetText(text);
}

void ParentGate::OnClickNumber(int num) {
  if (isTestingCode || succeeded) return;
  if (num < 0 || num >= DIGIT_VALUES) {
    engine::Log::Warning("[ParentGate] OnClickNumber: a digit is 0 to 9. Value=" +
                         std::to_string(num));
    return;
  }
  if (index < 0 || index >= codeLen) index = 0;
  userCode[static_cast<size_t>(index)] = num;
  ShowDigit(index, std::to_string(num));
  // Stops at the last box: with four boxes index runs 0, 1, 2, 3 and stays at 3. If an earlier box
  // was skipped, further digits overwrite the last one until the empty box is picked.
  index = std::min(index + 1, codeLen - 1);
  CheckCode();
}

void ParentGate::CheckCode() {
  // The boxes can be filled in any order, so completeness is judged by the absence of -1 and not
  // by index.
  for (int32_t digit : userCode) {
    if (digit == -1) return;
  }
  // Digits count only in their own position: for the code 7, 2, 2, 9 the entry 7, 2, 9, 2 has two
  // right and is wrong.
  int32_t right = 0;
  for (int32_t i = 0; i < codeLen; ++i)
    right += userCode[static_cast<size_t>(i)] == codeValues[static_cast<size_t>(i)];
  isTestingCode = true;
  if (right == codeLen) {
    // Stays set until the gate is enabled again, so no more digits are taken after a success, even
    // once the event has been raised.
    succeeded = true;
    ChangeBoxColor(colorCorrect);
    Invoke(correctDuration, [this] { CodeIsSuccess(); });
    return;
  }
  index = 0;
  ChangeBoxColor(colorWrong);
  // The code on display is kept; only the entry is cleared, and that also lets digits in again.
  Invoke(wrongDuration, [this] { ResetUserInput(); });
}

void ParentGate::CodeIsSuccess() {
  if (Event_Success.HasSubscribers()) Event_Success.Raise(true);
}

void ParentGate::ChangeBoxColor(const engine::Color& color) {
  for (auto& image : boxImages) {
    if (engine::Image* i = image.Get()) i->SetColor(color);
  }
  for (auto& text : textBoxes) {
    if (engine::Text* t = text.Get()) t->SetColor(color);
  }
}

void ParentGate::OnClickTextBox(int position) {
  if (position < 0 || position >= codeLen) {
    engine::Log::Warning("[ParentGate] OnClickTextBox: no box at this position. Position=" +
                         std::to_string(position));
    return;
  }
  // Only moves the place for the next digit. What the box holds stays until it is overwritten.
  index = position;
}

void ParentGate::OnCloseClick() {
  // The object outlives this call until the destroy is carried out, so a second close in between
  // must not raise the event again.
  if (GetGameObject().IsPendingDestroy()) return;
  // Closing during the correct colour drops the success that was still waiting to be raised.
  CancelInvokes();
  if (Event_Close.HasSubscribers()) Event_Close.Raise();
  GetWorld().Destroy(&GetGameObject());
}

void ParentGate::OnKeyDown(const std::string& key) {
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    OnClickNumber(key[0] - '0');
  } else if (key == "Backspace") {
    if (isTestingCode || succeeded) return;
    // Searches from the end for a filled box, whatever index says. With 7, empty, 2, empty it
    // clears the third box and puts index there, so the next digit refills it.
    int32_t last = codeLen - 1;
    while (last >= 0 && userCode[static_cast<size_t>(last)] == -1) --last;
    if (last < 0) return;
    userCode[static_cast<size_t>(last)] = -1;
    ShowDigit(last, "");
    index = last;
  } else if (key == "Escape") {
    OnCloseClick();
  }
}
