#include "character/tallo_row.h"

#include <algorithm>
#include <cmath>

#include "character/localised_audio.h"
#include "character/tallo.h"
#include "character/tallo_shape_data.h"
#include "common/game_wide_state.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/world.h"
#include "media/tallo_lipsync_audio.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<TalloRow> REGISTER{"TalloRow", "Quillon.Tallo.TalloRow"};

// Camera distance per unit of Tallo height, plus a margin, for a 40 degree view.
constexpr float FRAMING_PER_HEIGHT = 1.6f;
constexpr float FRAMING_MARGIN = 3.0f;
// Room above the cubes for the badge.
constexpr float BADGE_HEADROOM = 1.0f;

// The code of the language the Tallos speak.
std::string VoiceLocaleCode(const engine::Localization& localization) {
  return localization.SelectedLocale().code;
}
}  // namespace

void TalloRow::Fields(engine::FieldIO& io) {
  io("tallos", tallos, MAX_TALLOS);
  io("scales", scales, MAX_TALLOS);
  io("cameraRig", cameraRig);
  io("cameraOffset", cameraOffset);
  io("glideSharpness", glideSharpness);
}

void TalloRow::State(engine::FieldIO& io) {
  io("current", current);
}

void TalloRow::OnStart() {
  if (scales.size() != tallos.size()) {
    engine::Log::Warning("[TalloRow] OnStart: " + std::to_string(tallos.size()) + " Tallos but " +
                         std::to_string(scales.size()) + " scales; the rest stand at scale 1.");
  }
  for (size_t i = 0; i < tallos.size(); ++i) {
    Tallo* tallo = tallos[i].Get();
    if (!tallo) continue;
    tallo->Init(i < scales.size() ? scales[i] : 1.0f);
    tallo->SetAudioMixer(Fennick::GameWideState::TL_VO_AUDIOMIXER_GROUP);
    tallo->Event_Click.Add(this, &TalloRow::OnTalloClick);
  }
  if (engine::Transform* rig = cameraRig.Get(); rig && Current()) rig->SetPosition(CameraTarget());
}

void TalloRow::OnUpdate() {
  engine::Transform* rig = cameraRig.Get();
  if (!rig || !Current()) return;
  // Exponential approach: frame-rate independent and eases in to the target.
  const float t = 1.0f - std::exp(-glideSharpness * GetWorld().GetClock().deltaTime);
  rig->SetPosition(rig->Position() + (CameraTarget() - rig->Position()) * t);
}

void TalloRow::OnKeyDown(const std::string& key) {
  const int last = static_cast<int>(tallos.size()) - 1;
  if (key == "Left") current = std::max(0, current - 1);
  if (key == "Right") current = std::min(std::max(last, 0), current + 1);
  if (Tallo* tallo = Current()) {
    if (key == "W") tallo->PlayAnimationTrigger(TRIGGER_WAVE);
    if (key == "C") tallo->PlayAnimationTrigger(TRIGGER_CELEBRATION);
    if (key == "H") Say(*tallo, Line::Hello);
    if (key == "K") Say(*tallo, Line::Catchphrase);
    // A Tallo counts up to its own number; a higher digit is a child's stray key.
    const int digit = key.size() == 1 && key[0] >= '1' && key[0] <= '9' ? key[0] - '0' : 0;
    if (digit > 0 && digit <= tallo->TalloNum()) Say(*tallo, Line::Count, digit);
  }
}

Tallo* TalloRow::Current() const {
  if (current < 0 || static_cast<size_t>(current) >= tallos.size()) return nullptr;
  return tallos[static_cast<size_t>(current)].Get();
}

glm::vec3 TalloRow::CameraTarget() const {
  const Tallo* tallo = Current();
  const glm::vec3 at = tallo->GetTransform().Position();
  // Tall Tallos need the camera further back to be seen whole, badge included; the
  // camera then rises so that its (tilted) view centre meets the middle of the Tallo.
  const engine::Bounds& block = tallo->BlockBounds();
  const float height = block.Max().y - at.y + BADGE_HEADROOM;
  const float distance = std::max(-cameraOffset.z, height * FRAMING_PER_HEIGHT + FRAMING_MARGIN);
  float slope = 0.0f;
  if (const engine::Transform* rig = cameraRig.Get()) {
    const glm::vec3 forward = rig->Rotation() * glm::vec3(0, 0, 1);
    const float across = std::hypot(forward.x, forward.z);
    if (across > 1e-4f) slope = -forward.y / across;
  }
  const float y = at.y + height * 0.5f + distance * slope + cameraOffset.y;
  return {at.x + cameraOffset.x, y, at.z - distance};
}

void TalloRow::OnTalloClick(Tallo* tallo) {
  if (!tallo) return;
  tallo->ChangeShape();
  Say(*tallo, Line::Hello);
}

void TalloRow::Say(Tallo& tallo, Line line, int number) {
  // The exact code "en" speaks through lip-sync; every other code, "en-GB" too, through
  // the localized sound groups.
  if (VoiceLocaleCode(GetServices().Localization()) == "en") {
    TalloLipsyncAudio* voice = tallo.AudioLipsync();
    if (!voice) return;
    if (line == Line::Hello) voice->PlayHelloVO();
    if (line == Line::Catchphrase) voice->PlayRandomCatchphraseVO(0.0f);
    if (line == Line::Count) voice->PlayCountingVO(number);
    return;
  }
  auto* voice = tallo.GetGameObject().GetComponent<LocalisedAudio>();
  if (!voice) return;
  if (line == Line::Hello) voice->PlayHelloVO(0.0f);
  if (line == Line::Catchphrase) voice->PlayCatchphraseVO(0.0f);
  if (line == Line::Count) voice->PlayCountingVO(number);
}

}  // namespace Quillon::Tallo
