#pragma once
// The grown-ups gate: a modal panel that spells out a random code as number words in
// the selected language ("seven, two, two, nine") and asks for it as digits on a
// keypad. A right entry shows the correct colour and raises Event_Success(true) after
// correctDuration; a wrong one shows the wrong colour for wrongDuration and clears the
// boxes; there is no limit on tries, so a grown-up who mistypes is never locked out.
// The listener decides what a success does;
// the close button raises Event_Close and destroys the gate.
//
// Keys: the digits type, Backspace clears the last box, Escape closes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class ParentGate : public engine::Component, public engine::KeyHandler {
 public:
  static constexpr int32_t DIGIT_VALUES = 10;

  engine::Event<bool> Event_Success;
  engine::Event<> Event_Close;

  void Show();
  void OnClickNumber(int num);
  void OnClickTextBox(int position);
  void OnCloseClick();
  engine::GameObject* ModalBlock() const { return modalBlock.Get(); }

  // The code on display, one digit per box (tests and the dump read it).
  const std::vector<int32_t>& CodeValues() const { return codeValues; }
  const std::vector<int32_t>& UserCode() const { return userCode; }
  int32_t Index() const { return index; }
  bool IsTestingCode() const { return isTestingCode; }
  // The number word of a digit in the selected language (English when the language
  // lacks it); the empty text outside 0 to 9.
  static std::string GetTranslationForNumber(int32_t value);

  void OnKeyDown(const std::string& key) override;
  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void GenerateCode();
  void ResetUserInput();
  void CheckCode();
  void CodeIsSuccess();
  void ChangeBoxColor(const engine::Color& color);
  void ResetBoxColor() { ChangeBoxColor(colorNormal); }
  void ShowDigit(int32_t position, const std::string& text);

  engine::Ref<engine::Text> textCodeDisplay;
  int32_t codeLen = 4;
  float correctDuration = 2.0f;
  float wrongDuration = 1.0f;
  std::vector<std::string> codes;
  std::vector<engine::Ref<engine::Text>> textBoxes;
  std::vector<engine::Ref<engine::Image>> boxImages;
  engine::Color colorNormal = engine::Color::White();
  engine::Color colorCorrect = engine::Color(0.3f, 0.8f, 0.4f, 1.0f);
  engine::Color colorWrong = engine::Color(0.9f, 0.3f, 0.3f, 1.0f);
  engine::Ref<engine::Button> btnClose;
  engine::Ref<engine::GameObject> modalBlock;

  std::vector<int32_t> codeValues;
  std::vector<int32_t> userCode;
  int32_t index = 0;
  bool isTestingCode = false;
  bool succeeded = false;
};
