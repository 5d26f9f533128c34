/*
 * Shows and hides the object it sits on, and records each opening and closing in the front end's
 * section.
 */
#include "frontend/modal_panel.h"

#include "engine/component_registry.h"
#include "engine/ui/ui_action.h"
#include "frontend/frontend_services.h"

namespace {
const engine::RegisterComponent<ModalPanel> REGISTER{"ModalPanel"};
const engine::RegisterUiAction<ModalPanel> OPEN{"ModalPanel", "Open", &ModalPanel::Open};
const engine::RegisterUiAction<ModalPanel> CLOSE{"ModalPanel", "Close", &ModalPanel::Close};
}  // namespace

void ModalPanel::Open() {
  GetGameObject().SetActive(true);
  // Besides drawing the panel over its siblings, this makes it the one that KeyboardFocus finds
  // last and so treats as topmost.
  GetTransform().SetAsLastSibling();
  frontend::RecordFrontend("ModalPanel.Open", {{"panel", GetTransform().Path()}});
}

void ModalPanel::Close() {
  // Closing a closed panel records nothing, whereas every Open is recorded.
  if (!GetGameObject().ActiveSelf()) return;
  GetGameObject().SetActive(false);
  frontend::RecordFrontend("ModalPanel.Close", {{"panel", GetTransform().Path()}});
}

bool ModalPanel::IsOpen() const {
  return GetGameObject().ActiveInHierarchy() && !GetGameObject().IsPendingDestroy();
}
