/*
 * Fills a scrolling text from a text resource whenever the component is enabled, or shows why that
 * failed.
 */
#include "frontend/credits_panel.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/text/utf8.h"
#include "engine/ui/scrolling_text.h"

namespace {
const engine::RegisterComponent<CreditsPanel> REGISTER{"CreditsPanel"};
}  // namespace

void CreditsPanel::Fields(engine::FieldIO& io) {
  io("credits", credits);
  io("list", list);
}

void CreditsPanel::OnEnable() {
  engine::ScrollingText* shown = list.Get();
  // Without a target there is nowhere to show even an error, so the log line is all that remains.
  if (!shown) {
    engine::Log::Warning("[CreditsPanel] OnEnable: list is not set. Object=" +
                         GetTransform().Path());
    return;
  }
  std::string why;
  const std::optional<std::string> text = engine::Resources::TryLoadText(credits, &why);
  if (!text) {
    engine::Log::Error("[CreditsPanel] OnEnable: the credits cannot be read. Detail=" + credits +
                       ": " + why);
    shown->SetContent("Tallos\n(" + credits + ": " + why + ")");
    return;
  }
  // Bytes that are not valid UTF-8 are dealt with here, before the text reaches the list.
  shown->SetContent(engine::ToValidUtf8(*text));
}
