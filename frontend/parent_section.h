#pragma once
// The grown-ups area's tabbed section: panels, each with its tab, of which exactly one
// is shown. Pressing another tab shows its panel and raises Action_SectionChanged with
// the panel's name; pressing the shown tab does nothing.

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class ParentsTab : public engine::Component {
 public:
  engine::Event<> Action_Click;

  void Selected(bool selected);
  void OnTabClicked();
  bool IsSelectable() const { return isSelectable; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::Image> image;
  engine::AssetRef panelOn;
  engine::AssetRef panelOff;
  engine::Ref<engine::Text> label;
  engine::Color textColorOff = engine::Color::Black();
  engine::Color textColorOn = engine::Color::White();
  bool isSelectable = true;
};

class ParentsPanel : public engine::Component {
 public:
  engine::Event<ParentsPanel*> Action_Selected;

  // The panel's name, passed on when it is selected.
  const std::string& Title() const { return GetGameObject().Name(); }
  ParentsTab* Tab() const { return tab.Get(); }

  void Init();
  void Selected(bool value);
  void Disable();
  void OpenAppUrl();
  void OpenAppUrlBrindle();

  void Fields(engine::FieldIO& io) override;

 private:
  void OnTabClick();

  engine::Ref<ParentsTab> tab;
};

class ParentSection : public engine::Component {
 public:
  engine::Event<const std::string&> Action_SectionChanged;
  engine::Event<> Action_Close;

  void Show();
  void OnCloseBtnClick();
  // Selects the panel with this name as its tab would (keyboard and tests).
  bool SelectPanel(const std::string& title);
  ParentsPanel* SelectedPanel() const;
  const std::vector<engine::Ref<ParentsPanel>>& Panels() const { return panels; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  void OnPanelSelected(ParentsPanel* panel);
  void DeselectAll();

  std::vector<engine::Ref<ParentsPanel>> panels;
  std::vector<engine::Ref<ParentsPanel>> disabledPanels;
  engine::Ref<ParentsPanel> firstPanel;
  engine::Ref<ParentsPanel> selected;
};
