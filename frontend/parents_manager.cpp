/*
 * Leads from the gate to the grown-ups section and from there back to the title screen. Show hides
 * the section, then either reveals it directly or opens a gate whose callbacks decide: success
 * shows the section, closing leaves the area. The section's close event, the close button and an
 * unsolved gate all end in Close, which acts once. Reset runs beside this path: a confirming alert
 * leads to ResetProgress, which deletes two stored keys and then tells subscribers.
 */
#include "frontend/parents_manager.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/ui/ui_action.h"
#include "engine/world.h"
#include "frontend/frontend_services.h"
#include "frontend/parent_gate.h"
#include "frontend/parent_section.h"
#include "frontend/parents_in_game_manager.h"
#include "frontend/rate_me.h"
#include "gameplay/manager_game.h"

namespace {
const engine::RegisterComponent<ParentsManager> REGISTER{"ParentsManager"};
const engine::RegisterUiAction<ParentsManager> CLOSE{"ParentsManager", "OnCloseClick",
                                                     &ParentsManager::OnCloseClick};
const engine::RegisterUiAction<ParentsManager> RESET{"ParentsManager", "OnClickResetGame",
                                                     &ParentsManager::OnClickResetGame};
}  // namespace

void ParentsManager::Fields(engine::FieldIO& io) {
  io("parentSection", parentSection);
  io("parentGateTemplate", parentGateTemplate);
  io("showOnStart", showOnStart);
  io("skipParentGate", skipParentGate);
  io("rateMe", rateMe);
  io("inGameManager", inGameManager);
}

void ParentsManager::State(engine::FieldIO& io) {
  io("gateOpen", parentGate.Get() != nullptr);
  io("closing", closing);
}

void ParentsManager::OnCreate() {
  if (ParentSection* section = parentSection.Get()) {
    section->Action_Close.AddUnique(this, &ParentsManager::Close);
    section->Action_SectionChanged.AddUnique(this, &ParentsManager::OnSectionChanged);
    // The section starts hidden; ShowSection brings it up once the gate is solved or skipped.
    section->GetGameObject().SetActive(false);
  } else {
    engine::Log::Error("[ParentsManager] OnCreate: parentSection is not set.");
  }
}

void ParentsManager::OnStart() {
  if (showOnStart) Show();
}

void ParentsManager::Show() {
  ParentSection* section = parentSection.Get();
  // Hiding comes before the gate checks, so calling Show again while a gate is open still leaves
  // the section hidden behind it.
  if (section) section->GetGameObject().SetActive(false);
  GetGameObject().SetActive(true);
  if (skipParentGate) {
    ShowSection();
    return;
  }
  // An open gate is kept rather than a second one stacked on top of it.
  if (parentGate.Get()) return;
  parentGate.Open(parentGateTemplate.Get(), "ParentsManager", *this, &ParentsManager::OnGateSuccess,
                  &ParentsManager::OnGateClose);
}

// A solved gate goes at once, so its keypad and blocker no longer sit over the area.
void ParentsManager::OnGateSuccess(bool success) {
  // Without success nothing changes here: the gate stays referenced and the section stays hidden.
  if (!success) return;
  if (ParentGate* gate = parentGate.Forget()) GetWorld().Destroy(&gate->GetGameObject());
  ShowSection();
}

// The area is open to a grown-up: the moment the rate prompt may ask (when its
// conditions are met; each opening counts as one of its events).
void ParentsManager::ShowSection() {
  if (ParentSection* section = parentSection.Get()) section->Show();
  if (RateMe* rate = rateMe.Get()) rate->CheckAndShowRatePrompt();
}

void ParentsManager::OnGateClose() {
  // Lets go of the gate first, then leaves the whole area, since there is no section to fall back
  // to without a solved gate.
  parentGate.Forget();
  Close();
}

void ParentsManager::OnSectionChanged(const std::string&) {}

void ParentsManager::Close() {
  if (closing) return;
  // Set before the event is raised, so a subscriber that calls OnCloseClick in response returns at
  // the guard above.
  closing = true;
  if (Action_Closed.HasSubscribers()) Action_Closed.Raise();
  // The settings component changes the scene itself, after its exit fade if it has one. Changing
  // the scene here as well would cut that fade short.
  if (Fennick::ParentsInGameManager* settings = inGameManager.Get()) {
    settings->Close();
  } else {
    Fennick::ManagerGame::ChangeScene(Fennick::ManagerGame::SCENES::Title);
  }
}

void ParentsManager::OnCloseClick() {
  Close();
}

// Asks first, in the selected language; only the positive answer resets.
void ParentsManager::OnClickResetGame() {
  const engine::Localization& texts = GetServices().Localization();
  const std::string_view table = engine::Localization::STRING_TABLE;
  // The answer may come after this object is gone, so the callback holds a Ref instead of a bare
  // pointer and does nothing when Get returns null.
  engine::Ref<ParentsManager> self = this;
  frontend::FrontendServices::ShowAlert(texts.GetString(table, "parents-reset-confirm-title"),
                                        texts.GetString(table, "parents-reset-confirm-message"),
                                        texts.GetString(table, "parents-reset-confirm-yes"),
                                        texts.GetString(table, "parents-reset-confirm-no"), [self] {
                                          if (ParentsManager* manager = self.Get()) {
                                            manager->ResetProgress();
                                          }
                                        });
}

void ParentsManager::ResetProgress() {
  engine::Settings& settings = GetServices().Settings();
  // Only these two keys go; other settings, such as the count captions, stay. PrivacyPanel then
  // falls back to its defaults and shows Tallo 1 and the tutorial as not seen.
  settings.DeleteKey(KEY_TALLO_NUMBER);
  settings.DeleteKey(KEY_SEEN_TUTORIAL);
  engine::Log::Info("[ParentsManager] OnClickResetGame: progress reset.");
  // Raised after the deletion, so subscribers that read the settings find the keys already gone.
  if (Action_ResetGame.HasSubscribers()) Action_ResetGame.Raise();
  if (RateMe* rate = rateMe.Get()) rate->ShowAlertPopupAfterReset();
}
