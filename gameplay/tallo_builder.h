#pragma once
// Turns the row of Tallos placed in the scene into the roster: builds each at its
// scale, routes its voice through the voice mixer group, gives it a controller, and
// keeps a dictionary from Tallo number to controller.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"

namespace Fennick {

class TalloController;

class TalloBuilder : public engine::Component {
 public:
  using Roster = std::map<int32_t, engine::Ref<TalloController>>;

  void BuildTallos(const std::string& audioMixerGroup);
  const Roster& Tallos() const { return tallos; }
  TalloController* GetTallo(int32_t number) const;
  // Changes the Tallo of that number (as the roster knows it) to its next shape and
  // returns its re-initialised controller; null when the roster has no such Tallo.
  TalloController* UpdateBlockShape(int32_t talloNum);

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 private:
  std::vector<engine::Ref<engine::Transform>> talloTransforms;
  std::vector<float> talloScales;
  Roster tallos;
};

}  // namespace Fennick
