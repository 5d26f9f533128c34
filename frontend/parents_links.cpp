/*
 * Backs two kinds of link button whose address is filled in through Fields. They treat an empty
 * address differently: ParentsOpenURL hides its object at start, while GrownupsUIButtonLink stays
 * visible and refuses at the press. The second also has a handler for the end of browsing, which
 * closes the in-app browser and clears its cache.
 */
#include "frontend/parents_links.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/links/in_app_browser.h"
#include "engine/log.h"
#include "engine/ui/ui_action.h"
#include "frontend/frontend_services.h"

namespace {
const engine::RegisterComponent<ParentsOpenURL> REGISTER_OPEN{"ParentsOpenURL"};
const engine::RegisterUiAction<ParentsOpenURL> OPEN{"ParentsOpenURL", "OnClickOpenURL",
                                                    &ParentsOpenURL::OnClickOpenURL};
using TL::World::Grownups::GrownupsUIButtonLink;
const engine::RegisterComponent<GrownupsUIButtonLink> REGISTER_LINK{
    "GrownupsUIButtonLink", "TL.World.Grownups.GrownupsUIButtonLink"};
const engine::RegisterUiAction<GrownupsUIButtonLink> SHOW{"GrownupsUIButtonLink", "UE_ShowURL",
                                                          &GrownupsUIButtonLink::UE_ShowURL};
const engine::RegisterUiAction<GrownupsUIButtonLink> CLOSED{
    "GrownupsUIButtonLink", "UE_HandleBrowserClosed",
    &GrownupsUIButtonLink::UE_HandleBrowserClosed};
}  // namespace

void ParentsOpenURL::Fields(engine::FieldIO& io) {
  io("url", url);
}

void ParentsOpenURL::OnStart() {
  // Checked once, at start; a button with an address is left as the scene set it.
  if (!url.empty()) return;
  engine::Log::Info("[ParentsOpenURL] OnStart: no web site is set; the button is hidden. Object=" +
                    GetTransform().Path());
  GetGameObject().SetActive(false);
}

void ParentsOpenURL::OnClickOpenURL() {
  // Subscribers hear the address before it is opened, and it is passed on to be opened whether or
  // not anyone listens.
  if (Action_OpenURL.HasSubscribers()) Action_OpenURL.Raise(url);
  frontend::FrontendServices::OpenUrl("ParentsOpenURL", url);
}

namespace TL::World::Grownups {

void GrownupsUIButtonLink::Fields(engine::FieldIO& io) {
  io("m_url", m_url);
}

void GrownupsUIButtonLink::UE_ShowURL() {
  // This button is not hidden for an empty link, so the press itself has to be checked.
  if (m_url.empty()) {
    engine::Log::Warning("[GrownupsUIButtonLink] UE_ShowURL: the link is empty; nothing opened.");
    return;
  }
  engine::InAppBrowser::OpenUrl(m_url);
}

void GrownupsUIButtonLink::UE_HandleBrowserClosed() {
  engine::InAppBrowser::Close();
  engine::InAppBrowser::ClearCache();
}

}  // namespace TL::World::Grownups
