/*
 * Shows a count as a numeral that pops up in a free spot near the Tallo and then fades out. Show
 * sets the text, has Place find the spot, and starts the pop and the delayed fade, whose end
 * switches the object off. Place measures the caption, gathers the rectangles to avoid and passes
 * them to Choose, which searches the screen; the result stays in shownScale and shownRect. Place
 * can run again while the caption is up. Rectangles are in screen pixels, with y growing upwards.
 */
#include "gameplay/count_caption.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "character/tallo.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/render/camera.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_alpha.h"
#include "engine/ui/ui_system.h"
#include "gameplay/counting_item_group.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<CountCaption> REGISTER{"CountCaption", "Fennick.CountCaption"};

// Scales tried in turn when the numeral fits nowhere at full size.
constexpr float SCALES[] = {1.0f, 0.85f, 0.7f, 0.55f, 0.4f};
// Candidate centres are tried on a grid this many steps across each side of the screen.
constexpr int GRID = 48;

engine::Rect Grow(const engine::Rect& r, float by) {
  return {r.x - by, r.y - by, r.width + 2.0f * by, r.height + 2.0f * by};
}

// The comparisons are strict, so rectangles that merely touch don't overlap and a caption may sit
// exactly at the gap.
bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The screen rectangle around everything the Tallo draws: cubes, face, badge, props, limbs.
engine::Rect TalloRect(Quillon::Tallo::Tallo& tallo, const engine::Camera& camera) {
  const engine::Bounds b = Quillon::Tallo::Tallo::GetBounds(tallo.GetGameObject());
  // The limits start far outside the screen and the wrong way round, so the first corner projected
  // replaces both.
  glm::vec2 lo(1e9f);
  glm::vec2 hi(-1e9f);
  // The three bits of i pick the side on each axis: i = 5 gives +x, -y, +z. All eight corners are
  // projected because perspective can make a different one the outermost on each side.
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner =
        b.center +
        b.size * 0.5f * glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    const glm::vec3 p = camera.WorldToScreenPoint(corner);
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}
}  // namespace

void CountCaption::Fields(engine::FieldIO& io) {
  io("text", text);
  io("shadowText", shadowText);
  io("keepClear", keepClear);
  io("showDuration", showDuration);
  io("popScale", popScale);
  io("gap", gap);
}

void CountCaption::State(engine::FieldIO& io) {
  io("showing", IsShowing());
  const engine::Text* t = text.Get();
  io("text", t ? t->GetText() : std::string());
  io("shownScale", shownScale);
}

// The active flag of the object is the whole showing state: Show sets it, and Hide or the end of
// the fade clears it.
void CountCaption::OnCreate() {
  GetGameObject().SetActive(false);
}

bool CountCaption::IsShowing() const {
  return GetGameObject().ActiveSelf();
}

// Goes through the scales from the largest down and, at each, tests 49 x 49 centres for the free
// one nearest to the wanted place. The first scale with a free centre wins, even if a smaller one
// would allow a nearer place.
CountCaption::Placement CountCaption::Choose(const engine::Rect& tallo, glm::vec2 size,
                                             const std::vector<engine::Rect>& keepClear,
                                             glm::vec2 screen, float gap) {
  const engine::Rect clearOfTallo = Grow(tallo, gap);
  Placement fallback;
  for (const float scale : SCALES) {
    const glm::vec2 half = size * scale * 0.5f;
    // Just above the Tallo's head, centred on it, is where the eye looks for it.
    const glm::vec2 wanted(tallo.x + tallo.width * 0.5f, tallo.y + tallo.height + gap + half.y);
    // Rewritten on each pass, so after the loop it holds the smallest scale. The inner max keeps
    // the clamp range valid for a caption larger than the screen: with half.x = 700 on a width of
    // 1280, the upper limit is 700 and not 580.
    fallback = {glm::clamp(wanted, half, glm::max(half, screen - half)), scale};
    bool found = false;
    float best = 0.0f;
    Placement chosen;
    for (int iy = 0; iy <= GRID; ++iy) {
      for (int ix = 0; ix <= GRID; ++ix) {
        // The grid covers only centres that keep the caption inside: with half.x = 100 on a width
        // of 1280, ix = 0, 24 and 48 give 100, 640 and 1180.
        const glm::vec2 c(half.x + (screen.x - 2.0f * half.x) * static_cast<float>(ix) / GRID,
                          half.y + (screen.y - 2.0f * half.y) * static_cast<float>(iy) / GRID);
        const engine::Rect r{c.x - half.x, c.y - half.y, 2.0f * half.x, 2.0f * half.y};
        // Also rejects every centre when the caption is larger than the screen, where the grid
        // above runs backwards.
        if (r.x < 0.0f || r.y < 0.0f || r.x + r.width > screen.x || r.y + r.height > screen.y) {
          continue;
        }
        if (Overlaps(r, clearOfTallo)) continue;
        const bool blocked = std::any_of(keepClear.begin(), keepClear.end(),
                                         [&](const auto& k) { return Overlaps(r, Grow(k, gap)); });
        if (blocked) continue;
        const glm::vec2 d = c - wanted;
        const float distance = d.x * d.x + d.y * d.y;
        // Squared distances order the same way as real ones. On a tie the centre found first
        // stays.
        if (!found || distance < best) {
          found = true;
          best = distance;
          chosen = {c, scale};
        }
      }
    }
    if (found) return chosen;
  }
  return fallback;
}

std::vector<engine::Rect> CountCaption::KeepClear(const CountingItemGroup* group,
                                                  const engine::Camera& camera) const {
  std::vector<engine::Rect> out;
  for (const auto& ref : keepClear) {
    const engine::GameObject* go = ref.Get();
    // A control that is switched off takes no room, so the caption may use its place.
    if (go && go->ActiveInHierarchy()) out.push_back(engine::RectTransform::ScreenRectOf(*go));
  }
  if (group) {
    const engine::Rect area = group->ScreenArea(camera);
    // A group with no figures or targets returns an empty area, which must not block anything.
    if (area.width > 0.0f) out.push_back(area);
  }
  return out;
}

void CountCaption::Place(Quillon::Tallo::Tallo& tallo, const CountingItemGroup* group,
                         engine::Camera* camera) {
  if (!camera) return;
  // Laid out first, so that a screen not yet drawn (headless) keeps the place set here.
  engine::LayoutUi(GetWorld());
  engine::Transform& t = GetTransform();
  const glm::vec3 scaleNow = t.LocalScale();
  // The caption's size on the screen once it has popped up, at full size.
  t.SetLocalScale(glm::vec3(1.0f));
  const engine::Rect box = engine::RectTransform::ScreenRectOf(GetGameObject());
  // A pop may be halfway through, so the box is measured at scale 1 and the current scale is put
  // back at once for the running tween to go on from.
  t.SetLocalScale(scaleNow);
  // The caption comes to rest at popScale times the chosen scale, so room is sought for that size.
  const glm::vec2 size = glm::vec2(box.width, box.height) * popScale;
  const glm::vec2 screen(static_cast<float>(camera->PixelWidth()),
                         static_cast<float>(camera->PixelHeight()));
  // The gap is set for 1280 x 720 and follows the screen's size.
  const float pixels = gap * std::sqrt(screen.x / 1280.0f * (screen.y / 720.0f));
  const Placement p =
      Choose(TalloRect(tallo, *camera), size, KeepClear(group, *camera), screen, pixels);
  // The box is centred on the transform's position.
  const glm::vec2 pivotOffset =
      glm::vec2(t.Position()) - glm::vec2(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
  t.SetPosition({p.centre.x + pivotOffset.x, p.centre.y + pivotOffset.y, 0.0f});
  // Exact comparison works here because both values are entries of SCALES or the 0 that Show sets.
  const bool resized = p.scale != shownScale;
  shownScale = p.scale;
  const glm::vec2 shown = size * p.scale;
  // Uses the final size, so it is right even while the caption is still growing.
  shownRect = {p.centre.x - shown.x * 0.5f, p.centre.y - shown.y * 0.5f, shown.x, shown.y};
  // A running pop would end at the old size, so it is dropped and the caption takes its new size
  // directly.
  if (resized && IsShowing()) {
    engine::CancelTweens(GetServices().Tweens(), t);
    t.SetLocalScale(glm::vec3(popScale * shownScale));
  }
}

void CountCaption::Show(int32_t number, Quillon::Tallo::Tallo& tallo,
                        const CountingItemGroup* group, engine::Camera* camera) {
  engine::Text* t = text.Get();
  if (!t || !camera) return;
  engine::TweenEngine& tweens = GetServices().Tweens();
  engine::GameObject* go = &GetGameObject();
  // The fade of the previous numeral is keyed to this component. Left running, its end would
  // switch off the numeral now being shown.
  tweens.CancelAll(this);
  engine::CancelTweens(tweens, GetTransform());
  t->SetText(std::to_string(number));
  if (engine::Text* shade = shadowText.Get()) shade->SetText(std::to_string(number));
  go->SetActive(true);
  // No entry of SCALES is 0, so Place treats this as a resize and an old scale can't be mistaken
  // for the new one.
  shownScale = 0.0f;
  Place(tallo, group, camera);
  // Has to follow Place, which picks shownScale. With a scale of 0.7 and a popScale of 1.25, the
  // pop grows from 0.21 to 0.875.
  GetTransform().SetLocalScale(glm::vec3(0.3f * shownScale));
  // An earlier fade may have stopped partway or run to 0, so the alpha starts again from full.
  engine::SetUiAlpha(*go, 1.0f);
  engine::Scale(tweens, GetTransform(), glm::vec3(popScale * shownScale), 0.35f)
      .Ease(engine::Ease::OutBack);
  // Begins showDuration after Show and lasts 0.3 s, so at the default the object goes off after
  // about 1.3 s. The alive token ties the tween to the component, as the lambdas hold a plain
  // pointer to its object.
  tweens
      .To([go] { return engine::GetUiAlpha(*go); }, [go](float a) { engine::SetUiAlpha(*go, a); },
          0.0f, 0.3f)
      .Delay(showDuration)
      .Ease(engine::Ease::InQuad)
      .Target(this, GetAliveToken())
      .OnComplete([go] { go->SetActive(false); });
}

// Cancelling comes first so that the fade can't go on changing a hidden caption.
void CountCaption::Hide() {
  GetServices().Tweens().CancelAll(this);
  GetGameObject().SetActive(false);
}

}  // namespace Fennick
