/*
 * Connects the grown-ups' buttons to opening links and deleting local data. The registration
 * constants tie action names to member functions, so a press reaches its method by name. One link
 * type announces its address through an event and then hands it to the frontend services; the
 * other goes straight to the in-app browser and tidies up once that is closed. The privacy action
 * deletes first and then reports it in an alert and the log.
 */
#include "frontend/parents_links.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/links/in_app_browser.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/ui/ui_action.h"
#include "frontend/frontend_services.h"

namespace {
const engine::RegisterComponent<ParentsOpenURL> REGISTER_OPEN{"ParentsOpenURL"};
const engine::RegisterUiAction<ParentsOpenURL> OPEN{"ParentsOpenURL", "OnClickOpenURL",
                                                    &ParentsOpenURL::OnClickOpenURL};
using TL::World::Grownups::GrownupsUIButtonLink;
// Registered under a short and a dotted name; the UI actions below use the short one.
const engine::RegisterComponent<GrownupsUIButtonLink> REGISTER_LINK{
    "GrownupsUIButtonLink", "TL.World.Grownups.GrownupsUIButtonLink"};
const engine::RegisterUiAction<GrownupsUIButtonLink> SHOW{"GrownupsUIButtonLink", "UE_ShowURL",
                                                          &GrownupsUIButtonLink::UE_ShowURL};
const engine::RegisterUiAction<GrownupsUIButtonLink> CLOSED{
    "GrownupsUIButtonLink", "UE_HandleBrowserClosed",
    &GrownupsUIButtonLink::UE_HandleBrowserClosed};
const engine::RegisterComponent<PrivacyPanel> REGISTER_PRIVACY{"PrivacyPanel"};
const engine::RegisterUiAction<PrivacyPanel> DELETE_DATA{"PrivacyPanel", "OnClick_DeleteData",
                                                         &PrivacyPanel::OnClick_DeleteData};
}  // namespace

void ParentsOpenURL::Fields(engine::FieldIO& io) {
  io("url", url);
}

void ParentsOpenURL::OnClickOpenURL() {
  // Subscribers get the address before it is opened; with none, the link still opens.
  if (Action_OpenURL.HasSubscribers()) Action_OpenURL.Raise(url);
  frontend::FrontendServices::OpenUrl("ParentsOpenURL", url);
}

namespace TL::World::Grownups {

void GrownupsUIButtonLink::Fields(engine::FieldIO& io) {
  io("m_url", m_url);
}

void GrownupsUIButtonLink::UE_ShowURL() {
  if (m_url.empty()) {
    engine::Log::Warning("[GrownupsUIButtonLink] UE_ShowURL: the link is empty; nothing opened.");
    return;
  }
  engine::InAppBrowser::OpenUrl(m_url);
}

void GrownupsUIButtonLink::UE_HandleBrowserClosed() {
  // Closing comes first, so the cache is not cleared under an open page.
  engine::InAppBrowser::Close();
  engine::InAppBrowser::ClearCache();
}

}  // namespace TL::World::Grownups

void PrivacyPanel::OnClick_DeleteData() {
  frontend::FrontendServices::DeleteStoredAnalytics();
  const engine::Localization& texts = engine::Localization::Current();
  const std::string_view table = engine::Localization::STRING_TABLE;
  // The two empty arguments leave the alert with a single button and no follow-up call.
  frontend::FrontendServices::ShowAlert(texts.GetString(table, "parents-tab-privacy"),
                                        texts.GetString(table, "privacy-deleted"),
                                        texts.GetString(table, "button-ok"), {}, {});
  engine::Log::Info(
      "[PrivacyPanel] OnClick_DeleteData: the stored analytics events and crash "
      "reports were deleted.");
}
