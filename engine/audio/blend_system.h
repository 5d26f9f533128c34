#pragma once
// How a lip-sync player shows a mouth shape on its face rig. Each kind of rig has its
// own blend system component beside the player (sprite swaps, bones, blend shapes).

#include <string>
#include <vector>

#include "engine/audio/mouth_shape.h"
#include "engine/object.h"

namespace engine {

class BlendSystem : public Component {
 public:
  // Shows `shape`; with `speaking` false the face shows its own idle mouth.
  virtual void ApplyShape(MouthShape shape, bool speaking) = 0;
  // The blend shapes the system drives by name (none for sprite or bone rigs).
  virtual std::vector<std::string> BlendShapes() const { return {}; }
  // Whether the system's settings have been taken in and it can show shapes.
  bool IsReady() const { return ready; }

 protected:
  void MarkReady() { ready = true; }

 private:
  bool ready = false;
};

}  // namespace engine
