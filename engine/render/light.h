#pragma once
// The scene's directional light, shining along its object's +z, plus the ambient light.
// The lighting is kept gentle so that surface colours stay recognisable: a surface facing
// the light shows its full colour (ambient 0.6 + 0.4 from the light by default) and one
// facing away keeps 60 percent of it. Without any Light, surfaces show their plain colour.
//
// Scene fields: "color", "intensity", "ambient".

#include "engine/color.h"
#include "engine/object.h"
#include "engine/render/render_frame.h"

namespace engine {

class Light : public Component {
 public:
  Color LightColor = Color::White();
  float Intensity = 0.4f;
  Color Ambient = Color(0.6f, 0.6f, 0.6f, 1.0f);

  // The first enabled light of the world, or null.
  static Light* Find(const World& world);
  // What the frame uses: this light, or plain colours without one.
  static LightSetup Setup(const Light* light);

  void Fields(FieldIO& io) override;
};

}  // namespace engine
