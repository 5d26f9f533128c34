// A scene file loaded into a world with the real assets beside it (prefabs, sprites,
// clips), every component's fields read, one frame run and the world dumped.
#include "engine/scene_io.h"
#include "engine/world.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  engine::World world;
  world.SetServices(fuzz::HeadlessServices::Get());
  world.SetActiveScene(world.CreateScene("fuzz", "scenes/fuzz.json"));
  engine::SceneIO::LoadSceneText(world, fuzz::Text(data, size), "scenes/fuzz.json");
  world.Step(1.0f / 60.0f);
  engine::SceneIO::DumpWorld(world);
  return 0;
}
