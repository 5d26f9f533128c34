#pragma once
// A panel that opens over the screen it belongs to (the credits, the list of kept
// records): while it is open the keyboard focus stays inside it and Escape closes it,
// as for the gate and the trailer. Its object is the panel; it is hidden until Open.

#include "engine/object.h"

class ModalPanel : public engine::Component {
 public:
  void Open();
  void Close();
  bool IsOpen() const;
};
