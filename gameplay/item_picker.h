#pragma once
// A catalogue of item kinds handed out in a shuffled order, and a panel of item buttons
// that all wear the chosen kind's picture and report how many have been tapped, with a
// burst of particles when all have been.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/event.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Button;
class Image;
class ParticleSystem;
class RectTransform;
}  // namespace engine

namespace Fennick {

// One item kind.
struct ItemData {
  engine::AssetRef spriteNormal;
  engine::AssetRef spriteHighlight;
  std::string voIndividual;
  std::string voMultiple;
  glm::vec2 DefaultSize{1.0f, 1.0f};
  // Entry k - 1 is the picture's scale on panel k.
  std::vector<float> Scales;

  void Fields(engine::FieldIO& io) {
    io("spriteNormal", spriteNormal);
    io("spriteHighlight", spriteHighlight);
    io("voIndividual", voIndividual);
    io("voMultiple", voMultiple);
    io("DefaultSize", DefaultSize);
    io("Scales", Scales);
  }
};

struct ItemTextures {
  std::string Name;
  engine::AssetRef Normal;
  engine::AssetRef Highlight;

  void Fields(engine::FieldIO& io) {
    io("Name", Name);
    io("Normal", Normal);
    io("Highlight", Highlight);
  }
};

class ItemIndexManager : public engine::Component {
 public:
  // The next kind in the shuffled order, wrapping after the last (null, with a log
  // line, for an empty catalogue).
  const ItemData* GetCurrentItem();
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  std::vector<ItemData> items;
  std::vector<ItemTextures> itemTextrues;
  int32_t itemIndex = -1;
};

class UIItem : public engine::Component {
 public:
  engine::Event<UIItem*> Event_ItemSelected;

  void Init();
  void Show(const ItemData& data, int32_t panelIndex, int32_t itemIndex);
  void Hide();
  bool IsSelectable() const;

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnDestroy() override;

 private:
  void OnClick();

  engine::Ref<engine::Image> imageHolder;
  std::string itemDefaultSprite;
  std::string itemHighlightSprite;
  engine::Ref<engine::Image> imageHitarea;
  engine::Ref<engine::RectTransform> itemRect;
  engine::Ref<engine::Button> button;
  float targetScale = 1.0f;
};

class UIItemPanel : public engine::Component {
 public:
  // Buttons tapped so far, and whether that is all of them.
  engine::Event<int32_t, bool> Event_ItemSelected;

  void Init();
  void Show(const ItemData& itemData, int32_t panelIndex);
  void Hide();
  int32_t ItemsSelected() const { return itemsSelected; }

  void Fields(engine::FieldIO& io) override;

 private:
  void OnItemSelected(UIItem* item);

  std::vector<engine::Ref<UIItem>> itemHolders;
  int32_t itemsSelected = 0;
  engine::Ref<engine::RectTransform> panelRect;
  engine::Ref<engine::Image> panelImage;
  engine::Ref<engine::ParticleSystem> particles;
};

}  // namespace Fennick
