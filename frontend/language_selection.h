#pragma once
// The grown-ups' language buttons: a press selects the button's locale in the
// localization system (which keeps the choice across starts) and gives the audio
// manager the matching language; the chosen button's border turns green once the
// locale is actually selected.

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Image;
}

class LanguageBtn : public engine::Component {
 public:
  // The chosen language's border: the palette's green (the switches' and the buy
  // button's), solid where the focus ring is a dashed orange.
  static constexpr engine::Color SELECTED_COLOUR = engine::Color::Bytes(0x43, 0xC4, 0x6B);

  engine::Event<LanguageBtn*, const std::string&> Event_Selected;

  void UE_Selected();
  void SetSelectedColour(bool value);
  const std::string& Code() const { return _code; }

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;

 private:
  engine::Ref<engine::Image> _border;
  std::string _code;
};

class LanguageSelection : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;

 private:
  void OnLanguageSelected(LanguageBtn* button, const std::string& code);
  // Selects the locale; false (with an error line) when there is none with the code.
  bool ProcessLocale(const std::string& code);

  std::vector<engine::Ref<LanguageBtn>> _languageBtns;
};
