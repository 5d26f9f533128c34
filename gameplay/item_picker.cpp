/*
 * Hands out item kinds and shows one kind on a panel of buttons, with UI tweens doing the timing.
 * The panel's Show grows the panel in and, after a delay, starts its buttons one after another. A
 * tap travels the other way: the engine button calls its item, the item raises itself to the
 * panel, and the panel raises the running count. Init has to run before Show, because it collects
 * the buttons and references that Show animates. Hide stops pending work by tween target, so it
 * has to name the same targets the tweens were started under.
 */
#include "gameplay/item_picker.h"

#include "common/extensions.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_alpha.h"
#include "engine/world.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<ItemIndexManager> REGISTER_INDEX{"ItemIndexManager",
                                                                 "Fennick.ItemIndexManager"};
const engine::RegisterComponent<UIItem> REGISTER_ITEM{"UIItem", "Fennick.UIItem"};
const engine::RegisterComponent<UIItemPanel> REGISTER_PANEL{"UIItemPanel", "Fennick.UIItemPanel"};

// Registers the fade under the game object, so the CancelAll call in either Hide finds it, even
// while its delay is still running. Passing false for includeChildren keeps the panel's fade off
// its buttons, which fade in on their own schedule.
void FadeUi(engine::GameObject& go, float to, float duration, float delay, bool includeChildren) {
  engine::GameObject* target = &go;
  go.GetWorld()
      .Services()
      .Tweens()
      .To([target] { return engine::GetUiAlpha(*target); },
          [target, includeChildren](float a) { engine::SetUiAlpha(*target, a, includeChildren); },
          to, duration)
      .Delay(delay)
      .Target(target, target->GetAliveToken());
}
}  // namespace

void ItemIndexManager::Fields(engine::FieldIO& io) {
  io("items", items);
  io("itemTextrues", itemTextrues);
}

void ItemIndexManager::OnCreate() {
  // GetCurrentItem steps before it reads, so starting at -1 makes the first call return index 0.
  itemIndex = -1;
  Quillon::Extensions::Shuffle(items);
}

// Every call on a filled catalogue moves on: three kinds give index 0, 1, 2, then 0 again. A
// caller that needs the same kind twice has to keep the result, which points into items and holds
// only while that vector is unchanged.
const ItemData* ItemIndexManager::GetCurrentItem() {
  if (items.empty()) {
    engine::Log::Error("[ItemIndexManager] GetCurrentItem: the catalogue is empty. Object=" +
                       GetTransform().Path());
    return nullptr;
  }
  itemIndex = (itemIndex + 1) % static_cast<int32_t>(items.size());
  return &items[static_cast<size_t>(itemIndex)];
}

void UIItem::Fields(engine::FieldIO& io) {
  io("imageHolder", imageHolder);
}

// Leaves the item invisible and at 0.6 scale, the state the first Show grows it from. Show fades
// the holder's object, not the image on the item's own object.
void UIItem::Init() {
  imageHitarea = GetGameObject().GetComponent<engine::Image>();
  if (engine::Image* hit = imageHitarea.Get()) hit->SetColor({1, 1, 1, 0});
  engine::Image* holder = imageHolder.Get();
  if (holder) holder->SetColor({1, 1, 1, 0});
  button = GetGameObject().GetComponent<engine::Button>();
  itemRect = holder ? holder->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
  if (engine::RectTransform* rect = itemRect.Get()) {
    rect->GetTransform().SetLocalScale({0.6f, 0.6f, 1.0f});
    engine::SetUiAlpha(rect->GetGameObject(), 0.0f);
  }
}

// True only between the end of the grow-in, which enables the button and subscribes OnClick, and
// the tap, which undoes both.
bool UIItem::IsSelectable() const {
  const engine::Button* b = button.Get();
  return b && b->IsInteractable() && b->OnClick.Contains(this, &UIItem::OnClick);
}

void UIItem::Show(const ItemData& data, int32_t panelIndex, int32_t itemIndex) {
  itemDefaultSprite = data.spriteNormal.path;
  itemHighlightSprite = data.spriteHighlight.path;
  if (engine::Image* holder = imageHolder.Get()) holder->SetSprite(itemDefaultSprite);
  // Panels count from 1, so panel 2 reads Scales[1]. Panel 0 or a kind with too few scales falls
  // back to 1.0.
  if (panelIndex >= 1 && static_cast<size_t>(panelIndex) <= data.Scales.size()) {
    targetScale = data.Scales[static_cast<size_t>(panelIndex - 1)];
  } else {
    engine::Log::Error(
        "[UIItem] Show: no scale for the panel. Panel=" + std::to_string(panelIndex) +
        ", Scales=" + std::to_string(data.Scales.size()));
    targetScale = 1.0f;
  }
  engine::RectTransform* rect = itemRect.Get();
  if (!rect) return;
  // Staggers the buttons: index 2 waits 0.4 s and is fully grown 0.5 s later, at 0.9 s.
  const float delay = static_cast<float>(itemIndex) * 0.2f;
  FadeUi(rect->GetGameObject(), 1.0f, 0.1f, delay, true);
  // The tween runs on the holder's transform rather than on this item, so the callback checks that
  // the item still exists before it touches a member.
  const engine::AliveToken self = GetAliveToken();
  engine::Scale(GetServices().Tweens(), rect->GetTransform(), {targetScale, targetScale, 1.0f},
                0.5f)
      .Ease(engine::Ease::OutBack)
      .Delay(delay)
      .OnComplete([this, self] {
        if (!engine::IsAlive(self)) return;
        // Tappable only once grown in, and again on every showing.
        if (engine::Button* b = button.Get()) {
          b->SetInteractable(true);
          b->OnClick.AddUnique(this, &UIItem::OnClick);
        }
      });
}

void UIItem::OnClick() {
  // Done before the event is raised, so one button cannot be counted twice in a showing.
  if (engine::Button* b = button.Get()) {
    b->SetInteractable(false);
    b->OnClick.Clear();
  }
  if (engine::RectTransform* rect = itemRect.Get()) {
    engine::Scale(GetServices().Tweens(), rect->GetTransform(),
                  rect->GetTransform().LocalScale() * 1.1f, 0.2f)
        .Ease(engine::Ease::OutBack);
  }
  if (engine::Image* holder = imageHolder.Get()) holder->SetSprite(itemHighlightSprite);
  if (Event_ItemSelected.HasSubscribers()) Event_ItemSelected.Raise(this);
}

void UIItem::Hide() {
  // Two cancels are needed because the scale runs under the transform and the fade under the game
  // object.
  if (engine::RectTransform* rect = itemRect.Get()) {
    engine::CancelTweens(GetServices().Tweens(), rect->GetTransform());
    GetServices().Tweens().CancelAll(&rect->GetGameObject());
  }
}

void UIItem::OnDestroy() {
  if (engine::Button* b = button.Get()) b->OnClick.Clear();
}

void UIItemPanel::Fields(engine::FieldIO& io) {
  io("panelImage", panelImage);
}

void UIItemPanel::Init() {
  panelRect = GetGameObject().GetComponent<engine::RectTransform>();
  if (engine::RectTransform* rect = panelRect.Get()) {
    rect->GetTransform().SetLocalScale({0.6f, 0.6f, 1.0f});
    engine::SetUiAlpha(rect->GetGameObject(), 0.0f, false);
  }
  // A second Init would otherwise list each button twice, and OnItemSelected compares its count
  // with the size of this list.
  itemHolders.clear();
  for (UIItem* item : GetGameObject().GetComponentsInChildren<UIItem>(true)) {
    itemHolders.emplace_back(item);
    item->Init();
  }
  particles = GetGameObject().GetComponentInChildren<engine::ParticleSystem>(true);
  if (engine::ParticleSystem* p = particles.Get()) p->GetGameObject().SetActive(false);
}

void UIItemPanel::Show(const ItemData& itemData, int32_t panelIndex) {
  itemsSelected = 0;
  // A new round starts without the last round's burst.
  if (engine::ParticleSystem* p = particles.Get()) p->GetGameObject().SetActive(false);
  if (engine::RectTransform* rect = panelRect.Get()) {
    FadeUi(rect->GetGameObject(), 1.0f, 0.2f, 0.0f, false);
    engine::Scale(GetServices().Tweens(), rect->GetTransform(), glm::vec3(1.0f), 0.5f)
        .Ease(engine::Ease::OutBack);
  }
  // The call below runs after this method has returned, when the caller's reference may no longer
  // be valid, so it captures a copy.
  const ItemData data = itemData;
  // Targeted at this panel, so that Hide can cancel it before the buttons start.
  GetServices().Tweens().DelayedCall(
      0.4f,
      [this, data, panelIndex] {
        for (size_t i = 0; i < itemHolders.size(); ++i) {
          UIItem* item = itemHolders[i].Get();
          if (!item) continue;
          item->Show(data, panelIndex, static_cast<int32_t>(i));
          // The subscription stays from one showing to the next; adding it plainly would count one
          // tap several times.
          item->Event_ItemSelected.AddUnique(this, &UIItemPanel::OnItemSelected);
        }
      },
      this, GetAliveToken());
  GetGameObject().SetActive(true);
}

void UIItemPanel::OnItemSelected(UIItem*) {
  itemsSelected += 1;
  // With five buttons, the fifth tap makes this true.
  const bool all = itemsSelected == static_cast<int32_t>(itemHolders.size());
  if (all) {
    if (engine::ParticleSystem* p = particles.Get()) p->GetGameObject().SetActive(true);
  }
  if (Event_ItemSelected.HasSubscribers()) Event_ItemSelected.Raise(itemsSelected, all);
}

void UIItemPanel::Hide() {
  // Cancelling comes first: it stops buttons that have not started yet, and done after the closing
  // tweens below it would cancel those as well.
  GetServices().Tweens().CancelAll(this);
  if (engine::RectTransform* rect = panelRect.Get()) {
    engine::CancelTweens(GetServices().Tweens(), rect->GetTransform());
    GetServices().Tweens().CancelAll(&rect->GetGameObject());
    FadeUi(rect->GetGameObject(), 0.0f, 0.1f, 0.0f, false);
    engine::Scale(GetServices().Tweens(), rect->GetTransform(), glm::vec3(0.0f), 0.1f)
        .Ease(engine::Ease::OutSine);
  }
  for (auto& ref : itemHolders) {
    if (UIItem* item = ref.Get()) item->Hide();
  }
}

}  // namespace Fennick
