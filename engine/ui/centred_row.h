#pragma once
// CentredRow lays out the active children of its object in one row, centred, with a gap
// between them: a row of buttons stays balanced when some are hidden (a link that has no
// page on this platform). Children keep their own widths and heights; only their x moves.
// CentredColumn does the same top to bottom (only their y moves), and leaves out a row
// with nothing shown in it, so a panel closes up where a whole row of links is hidden.
//
// Scene field of both: "spacing" (canvas units between two children).

#include "engine/object.h"

namespace engine {

class CentredRow : public Component {
 public:
  float spacing = 30.0f;

  // Places the children now (also done before every frame is drawn).
  void Layout();
  // True when no child is shown: the row takes no room in a column.
  bool IsEmpty() const;
  void Fields(FieldIO& io) override;

 protected:
  void OnLateUpdate() override;
};

class CentredColumn : public Component {
 public:
  float spacing = 20.0f;

  // Places the children now (also done before every frame is drawn).
  void Layout();
  void Fields(FieldIO& io) override;

 protected:
  void OnLateUpdate() override;
};

}  // namespace engine
