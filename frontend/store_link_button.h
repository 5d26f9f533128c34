#pragma once
// Hides a button whose store link does not exist on the running platform (the sibling
// app on desktop, any store in the browser build, a link left empty in the scene), with
// one info line, so no button opens a page that cannot load. "app" is "game" or
// "brindle" (the sibling app).

#include <string>

#include "engine/object.h"

class StoreLinkButton : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;

 private:
  std::string app = "game";
};
