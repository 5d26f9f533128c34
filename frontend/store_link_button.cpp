/*
 * Decides once, on start, whether a store button stays visible, by asking UITitleScreen for the
 * chosen app's link. The link statics must be filled before that, since they are not looked at
 * again.
 */
#include "frontend/store_link_button.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "frontend/ui_title_screen.h"

namespace {
const engine::RegisterComponent<StoreLinkButton> REGISTER{"StoreLinkButton"};
}  // namespace

void StoreLinkButton::Fields(engine::FieldIO& io) {
  io("app", app);
}

void StoreLinkButton::OnStart() {
  const bool brindle = app == "brindle";
  // An unknown value is only warned about; it then takes the game's link, as "game" does.
  if (!brindle && app != "game") {
    engine::Log::Warning("[StoreLinkButton] OnStart: app is \"game\" or \"brindle\". Value=" + app +
                         ", Object=" + GetTransform().Path());
  }
  const std::string& link = brindle ? UITitleScreen::AppUrlBrindle() : UITitleScreen::AppUrl();
  if (!link.empty()) return;
  engine::Log::Info(
      "[StoreLinkButton] OnStart: no store page for this platform; the button is "
      "hidden. Object=" +
      GetTransform().Path());
  GetGameObject().SetActive(false);
}
