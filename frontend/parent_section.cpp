/*
 * Runs a tabbed section in which choosing one panel hides the others. A click travels upward
 * through events: the tab tells its panel, the panel passes itself to the section, and the section
 * deselects the whole list, selects that panel and announces its title. Selection travels downward
 * again, each panel switching its own object and its tab's look together. OnCreate must subscribe
 * to the panels before clicks can have an effect, and it also sets the first selection.
 */
#include "frontend/parent_section.h"

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_action.h"
#include "frontend/ui_title_screen.h"

namespace {
const engine::RegisterComponent<ParentsTab> REGISTER_TAB{"ParentsTab"};
const engine::RegisterComponent<ParentsPanel> REGISTER_PANEL{"ParentsPanel"};
const engine::RegisterComponent<ParentSection> REGISTER_SECTION{"ParentSection"};
const engine::RegisterUiAction<ParentsTab> TAB_CLICK{"ParentsTab", "OnTabClicked",
                                                     &ParentsTab::OnTabClicked};
const engine::RegisterUiAction<ParentsPanel> APP_URL{"ParentsPanel", "OpenAppUrl",
                                                     &ParentsPanel::OpenAppUrl};
const engine::RegisterUiAction<ParentsPanel> BRINDLE_URL{"ParentsPanel", "OpenAppUrlBrindle",
                                                         &ParentsPanel::OpenAppUrlBrindle};
const engine::RegisterUiAction<ParentSection> CLOSE{"ParentSection", "OnCloseBtnClick",
                                                    &ParentSection::OnCloseBtnClick};
}  // namespace

// ---- ParentsTab -------------------------------------------------------------------

void ParentsTab::Fields(engine::FieldIO& io) {
  io("image", image);
  io("panelOn", panelOn);
  io("panelOff", panelOff);
  io("label", label);
  io("textColorOff", textColorOff);
  io("textColorOn", textColorOn);
}

void ParentsTab::State(engine::FieldIO& io) {
  io("isSelectable", isSelectable);
}

// The section may already have selected this tab before it was created.
void ParentsTab::OnCreate() {
  // Not selectable means already selected; setting the off sprite here would undo that look.
  if (!isSelectable) return;
  if (engine::Image* i = image.Get()) i->SetSprite(panelOff.path);
}

void ParentsTab::Selected(bool selected) {
  // A tab is clickable exactly while it is not selected, so clicking the current one raises
  // nothing and its panel is not announced again.
  isSelectable = !selected;
  if (engine::Image* i = image.Get()) i->SetSprite(selected ? panelOn.path : panelOff.path);
  if (engine::Text* t = label.Get()) t->SetColor(selected ? textColorOn : textColorOff);
}

void ParentsTab::OnTabClicked() {
  if (isSelectable && Action_Click.HasSubscribers()) Action_Click.Raise();
}

// ---- ParentsPanel -----------------------------------------------------------------

void ParentsPanel::Fields(engine::FieldIO& io) {
  io("tab", tab);
}

void ParentsPanel::Init() {
  if (ParentsTab* t = tab.Get()) {
    // Puts the tab in a known off state before the section picks the first panel.
    t->Selected(false);
    t->Action_Click.AddUnique(this, &ParentsPanel::OnTabClick);
  }
}

void ParentsPanel::Selected(bool value) {
  // The panel can be inactive when its tab is clicked; the tab's event still reaches it and leads
  // back here to activate it.
  GetGameObject().SetActive(value);
  if (ParentsTab* t = tab.Get()) t->Selected(value);
}

void ParentsPanel::Disable() {
  // The tab goes too, otherwise it would remain as a button for a panel that is not offered.
  if (ParentsTab* t = tab.Get()) t->GetGameObject().SetActive(false);
  GetGameObject().SetActive(false);
}

void ParentsPanel::OnTabClick() {
  if (Action_Selected.HasSubscribers()) Action_Selected.Raise(this);
}

void ParentsPanel::OpenAppUrl() {
  UITitleScreen::OpenAppUrl();
}

void ParentsPanel::OpenAppUrlBrindle() {
  UITitleScreen::OpenAppUrl_Brindle();
}

// ---- ParentSection ----------------------------------------------------------------

void ParentSection::Fields(engine::FieldIO& io) {
  io("panels", panels);
  io("disabledPanels", disabledPanels);
  io("firstPanel", firstPanel);
}

void ParentSection::State(engine::FieldIO& io) {
  const ParentsPanel* panel = selected.Get();
  io("selected", panel ? panel->Title() : std::string());
}

void ParentSection::OnCreate() {
  for (auto& ref : panels) {
    if (ParentsPanel* panel = ref.Get()) {
      panel->Action_Selected.AddUnique(this, &ParentSection::OnPanelSelected);
      panel->Init();
    }
  }
  for (auto& ref : disabledPanels) {
    if (ParentsPanel* panel = ref.Get()) panel->Disable();
  }
  // Hides whichever panels the scene was saved with as visible, so that only the first one
  // selected below shows.
  DeselectAll();
  ParentsPanel* first = firstPanel.Get();
  if (!first) {
    // Takes the first entry that still refers to a panel. If there is none, nothing is selected
    // and the selection stays empty.
    for (auto& ref : panels) {
      if ((first = ref.Get())) break;
    }
    engine::Log::Warning(
        "[ParentSection] OnCreate: firstPanel is not set; showing the first panel.");
  }
  if (first) {
    // Selected directly instead of through OnPanelSelected, so the initial panel does not raise
    // Action_SectionChanged.
    first->Selected(true);
    selected = first;
  }
}

void ParentSection::DeselectAll() {
  for (auto& ref : panels) {
    if (ParentsPanel* panel = ref.Get()) panel->Selected(false);
  }
}

void ParentSection::OnPanelSelected(ParentsPanel* panel) {
  if (!panel) return;
  // Deselecting comes first because the list includes the chosen panel; the other way round it
  // would be hidden again.
  DeselectAll();
  panel->Selected(true);
  selected = panel;
  if (Action_SectionChanged.HasSubscribers()) Action_SectionChanged.Raise(panel->Title());
}

// Selects by title as a click would, taking the first panel that matches. The result says whether
// the title was found, so it is true even when that panel was already selected.
bool ParentSection::SelectPanel(const std::string& title) {
  for (auto& ref : panels) {
    ParentsPanel* panel = ref.Get();
    if (!panel || panel->Title() != title) continue;
    if (ParentsTab* tab = panel->Tab()) {
      // Going through the tab keeps its rule: nothing happens if it is already selected.
      tab->OnTabClicked();
    } else if (panel != selected.Get()) {
      OnPanelSelected(panel);
    }
    return true;
  }
  return false;
}

ParentsPanel* ParentSection::SelectedPanel() const {
  return selected.Get();
}

void ParentSection::Show() {
  GetGameObject().SetActive(true);
}

void ParentSection::OnCloseBtnClick() {
  // Only reports the wish to close; the section does not hide itself, so that is left to the
  // subscriber.
  if (Action_Close.HasSubscribers()) Action_Close.Raise();
}
