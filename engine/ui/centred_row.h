#pragma once
// Lays out the active children of its object in one row, centred, with a gap between
// them: a row of buttons stays balanced when some are hidden (a link that has no page
// on this platform). Children keep their own widths and heights; only their x moves.
//
// Scene field: "spacing" (canvas units between two children).

#include "engine/object.h"

namespace engine {

class CentredRow : public Component {
 public:
  float spacing = 30.0f;

  // Places the children now (also done before every frame is drawn).
  void Layout();
  void Fields(FieldIO& io) override;

 protected:
  void OnLateUpdate() override;
};

}  // namespace engine
