/*
 * Turns a list of scene transforms into a roster that maps each Tallo's number to its controller.
 * BuildTallos must run before the lookups; GetTallo then finds a controller, and UpdateBlockShape
 * uses it to give a Tallo a new shape.
 */
#include "gameplay/tallo_builder.h"

#include "character/tallo.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "gameplay/tallo_controller.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<TalloBuilder> REGISTER{"TalloBuilder", "Fennick.TalloBuilder"};
const engine::RegisterComponent<TalloController> REGISTER_CONTROLLER{"TalloController",
                                                                     "Fennick.TalloController"};
}  // namespace

void TalloBuilder::Fields(engine::FieldIO& io) {
  io("talloTransforms", talloTransforms);
  io("talloScales", talloScales);
}

void TalloBuilder::State(engine::FieldIO& io) {
  io("rosterSize", static_cast<int>(tallos.size()));
}

void TalloBuilder::BuildTallos(const std::string& audioMixerGroup) {
  // Starting from an empty map lets the roster be built again without leftovers.
  tallos.clear();
  if (talloScales.size() != talloTransforms.size()) {
    engine::Log::Warning("[TalloBuilder] BuildTallos: " + std::to_string(talloTransforms.size()) +
                         " Tallos but " + std::to_string(talloScales.size()) +
                         " scales; the rest stand at scale 1.");
  }
  std::string missing;  // the entries without a Tallo, reported in one line
  for (size_t i = 0; i < talloTransforms.size(); ++i) {
    engine::Transform* t = talloTransforms[i].Get();
    Quillon::Tallo::Tallo* tallo =
        t ? t->GetGameObject().GetComponent<Quillon::Tallo::Tallo>() : nullptr;
    if (!tallo) {
      missing += (missing.empty() ? "" : ", ") + std::to_string(i);
      continue;
    }
    // With five transforms and three scales, entries 3 and 4 fall back to 1. Surplus scales are
    // not read.
    tallo->Init(i < talloScales.size() ? talloScales[i] : 1.0f);
    tallo->SetAudioMixer(audioMixerGroup);
    engine::GameObject& go = tallo->GetGameObject();
    TalloController* controller = go.GetComponent<TalloController>();
    // A controller already on the object is reused, so building again does not add a second one.
    if (!controller) controller = go.AddComponent<TalloController>();
    controller->Init(tallo);
    // A repeated number is reported, and the later entry then replaces the earlier one. Five
    // entries of which two share a number give a roster of four, the size ManagerGame uses as its
    // total.
    if (tallos.contains(tallo->TalloNum())) {
      engine::Log::Info("[TalloBuilder] BuildTallos: Tallo already exists. TL=" +
                        std::to_string(tallo->TalloNum()) +
                        ", Check the blocks in the hieracy are set up correctly.");
    }
    tallos[tallo->TalloNum()] = controller;
  }
  if (!missing.empty()) {
    engine::Log::Error("[TalloBuilder] BuildTallos: no Tallo at entries " + missing +
                       " of talloTransforms.");
  }
  engine::Log::Info(std::to_string(tallos.size()));
}

TalloController* TalloBuilder::GetTallo(int32_t number) const {
  // This check just logs, and the lookup below still decides. The size is widened to a signed type
  // so that a negative number is not compared as a huge unsigned one.
  if (static_cast<int64_t>(tallos.size()) < number) {
    engine::Log::Error("[TalloBuilds] GetTallo: number=" + std::to_string(number) +
                       " is greater than tallos count=" + std::to_string(tallos.size()));
  }
  const auto it = tallos.find(number);
  if (it != tallos.end()) {
    if (TalloController* controller = it->second.Get()) return controller;
  }
  engine::Log::Error("[Tallo Builder] GetTallo: number doesn not exist. Number=" +
                     std::to_string(number));
  return nullptr;
}

// Returns null for an unknown number, and the unchanged controller when it has no Tallo to
// reshape.
TalloController* TalloBuilder::UpdateBlockShape(int32_t talloNum) {
  TalloController* controller = GetTallo(talloNum);
  if (!controller) return nullptr;
  Quillon::Tallo::Tallo* tallo = controller->GetTallo();
  if (!tallo) return controller;
  tallo->ChangeShape();
  // The controller is initialised again after the shape has changed, so that it works from the new
  // one. Callers that need the old glow count must read it beforehand.
  controller->Init(tallo);
  tallos[tallo->TalloNum()] = controller;
  return controller;
}

}  // namespace Fennick
