// A prefab file instantiated twice into a world, as a root and under the first instance,
// then cloned. The input is written into a scratch assets folder whose other entries
// link to the real assets, so that it may name real prefabs, sprites and clips.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

const char* const PREFAB = "fuzz_prefab.json";

const fs::path& ScratchRoot() {
  static const fs::path root = [] {
    const fs::path real = engine::Resources::Root();
    fs::path scratch =
        fs::temp_directory_path() / ("tallos_fuzz_prefab_" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const fs::directory_entry& entry : fs::directory_iterator(real)) {
      fs::create_symlink(entry.path(), scratch / entry.path().filename());
    }
    engine::Resources::SetRoot(scratch);
    std::atexit([] { fs::remove_all(ScratchRoot()); });
    return scratch;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  {
    std::ofstream out(ScratchRoot() / PREFAB, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::SceneIO::ClearPrefabCache();
  engine::World world;
  world.SetServices(fuzz::HeadlessServices::Get());
  world.SetActiveScene(world.CreateScene("fuzz"));
  if (engine::GameObject* first = engine::SceneIO::Instantiate(world, PREFAB)) {
    engine::SceneIO::Instantiate(world, PREFAB, &first->GetTransform());
    engine::SceneIO::Clone(world, *first);
  }
  world.Step(1.0f / 60.0f);
  engine::SceneIO::DumpWorld(world);
  return 0;
}
