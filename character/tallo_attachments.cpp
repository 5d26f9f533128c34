// Tallo build steps that tint the body's limbs and dress it with the props of its
// number.
#include <string>
#include <vector>

#include "character/tallo.h"
#include "character/tallo_cube.h"
#include "character/tallo_globals.h"
#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace Quillon::Tallo {

namespace {
// The path list and the material list must each hold at least this many entries; entries past the
// second are ignored.
constexpr size_t SOCK_COUNT = 2;
constexpr size_t SOCK_SLOT = 1;
constexpr float LYING_BUTTONS_TURN = 90.0f;
// Marker letters are looked for anywhere in a cube's cell text, so they can follow the colour
// digits without a fixed position.
constexpr char MARKER_BUTTONS = 'B';
constexpr char MARKER_HAT = 'H';

// The template cloned at the world origin, unturned, then put under `parent` with its
// local values kept: it sits on the parent's origin, turned like the parent, at the
// template's own scale.
engine::GameObject* CloneOnto(engine::World& world, const engine::AssetRef& prop,
                              engine::Transform& parent) {
  // A template that cannot be read is logged by the scene loader.
  engine::GameObject* go = engine::SceneIO::Instantiate(world, prop.path, nullptr);
  // Callers get null here, and no half-placed object is left behind.
  if (!go) return nullptr;
  engine::Transform& t = go->GetTransform();
  // Position and rotation are set while the clone has no parent, when world and local values are
  // the same. Parenting with false then keeps those numbers as local ones. Setting them after
  // parenting would leave the prop at the world origin instead of on the bone or cube.
  t.SetPosition(glm::vec3(0.0f));
  t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  t.SetParent(&parent, false);
  return go;
}
}  // namespace

// Gives each renderer under the body its own tinted material, except those tagged as props.
// Without a body there is nothing to tint and the call returns quietly.
void Tallo::ColoriseLimbs() {
  // The Eight body is painted in its own colours.
  if (talloNum == 8) return;
  engine::GameObject* model = body.Get();
  if (!model) return;
  const engine::Color colour = TalloGlobals::GetColorLimb(talloNum);
  const std::string_view keep = TagName(Tags::BLOCK_BODY_PROP);
  for (engine::Renderer* renderer : model->GetComponentsInChildren<engine::Renderer>(false)) {
    // Only the renderer's own object is checked for the tag, not its parents, so each prop mesh
    // that must keep its colours needs the tag itself.
    if (renderer->GetGameObject().Tag() == keep) continue;
    const engine::MaterialPtr shared = renderer->SharedMaterial();
    // Cloning keeps the tint off other models that share the material. A renderer with no material
    // gets a clone of the default one, so it is tinted too.
    engine::MaterialPtr own = (shared ? shared : engine::Material::Default())->Clone();
    own->SetColor(colour);
    renderer->SetMaterial(std::move(own));
  }
}

void Tallo::AddAttachements() {
  engine::World& world = GetWorld();
  // With no body this stays null: each bone or sock lookup then logs an error and is skipped,
  // while props that sit on cubes are still cloned.
  engine::Transform* bodyRoot = body ? &body->GetTransform() : nullptr;

  // The path is resolved from the body's root. A failed lookup drops this one prop and the rest of
  // the number's props still go on.
  auto onBone = [&](const engine::AssetRef& prop, const std::string& path) {
    engine::Transform* bone = bodyRoot ? bodyRoot->Find(path) : nullptr;
    if (!bone) {
      engine::Log::Error("[Tallo] AddAttachements: no bone at '" + path + "' for the prop '" +
                         prop.path + "'. Tallo=" + std::to_string(talloNum));
      return;
    }
    CloneOnto(world, prop, *bone);
  };

  auto socks = [&](const std::vector<std::string>& paths,
                   const std::vector<engine::MaterialPtr>& materials) {
    // Checked before the loop because both lists are indexed without further tests.
    if (paths.size() < SOCK_COUNT || materials.size() < SOCK_COUNT) {
      engine::Log::Error(
          "[Tallo] AddAttachements: the socks need two paths and two materials. "
          "Tallo=" +
          std::to_string(talloNum));
      return;
    }
    for (size_t i = 0; i < SOCK_COUNT; ++i) {
      engine::Transform* leg = bodyRoot ? bodyRoot->Find(paths[i]) : nullptr;
      engine::Renderer* renderer =
          leg ? leg->GetGameObject().GetComponent<engine::Renderer>() : nullptr;
      // Slot 1 exists only when the mesh has two or more materials. A leg that fails the test is
      // skipped with continue, so the other leg still gets its sock.
      if (!renderer || renderer->SharedMaterials().size() <= SOCK_SLOT) {
        engine::Log::Error("[Tallo] AddAttachements: no leg mesh with two materials at '" +
                           paths[i] + "' for the socks. Tallo=" + std::to_string(talloNum));
        continue;
      }
      // Works on a copy of the whole list and hands it back, which leaves slot 0 and any slots
      // after 1 as they were.
      std::vector<engine::MaterialPtr> list = renderer->SharedMaterials();
      list[SOCK_SLOT] = materials[i];
      renderer->SetSharedMaterials(std::move(list));
    }
  };

  // Clones the prop onto every cube whose cell holds the marker; the last clone, if any.
  auto onMarkedCubes = [&](const engine::AssetRef& prop, char marker) {
    engine::GameObject* last = nullptr;
    for (const engine::Ref<TalloCube>& ref : CubesList) {
      TalloCube* cube = ref.Get();
      if (!cube || cube->CellValue().find(marker) == std::string::npos) continue;
      // A failed clone does not overwrite the previous success, so null comes back only when no
      // clone was made at all.
      if (engine::GameObject* clone = CloneOnto(world, prop, cube->GetTransform())) last = clone;
    }
    return last;
  };

  // Numbers without a case wear no props.
  switch (talloNum) {
    case 2:
      onBone(bodyAttachementTwoShoeL, pathFootL);
      onBone(bodyAttachementTwoShoeR, pathFootR);
      socks(socksTwoPaths, socksTwoMaterials);
      break;
    case 3: {
      engine::GameObject* last = onMarkedCubes(bodyAttachementThreeButtons, MARKER_BUTTONS);
      // Stays true while every live cube shares the first cube's row: three cubes in row 0 keep it
      // true, cubes in rows 0, 1 and 2 make it false. The rows come from each cube's Init, so the
      // cubes must be set up before this step. An empty list also leaves it true, but then no
      // buttons were cloned and the error branch is taken.
      bool oneRow = true;
      for (const engine::Ref<TalloCube>& ref : CubesList) {
        const TalloCube* cube = ref.Get();
        const TalloCube* first = CubesList.front().Get();
        if (cube && first && cube->Data().Row() != first->Data().Row()) oneRow = false;
      }
      if (!last) {
        engine::Log::Error("[Tallo] AddAttachements: Count not add 3's buttons.");
      } else if (oneRow) {
        // Three lying down: its buttons run along the body.
        last->GetTransform().Rotate({0.0f, 0.0f, LYING_BUTTONS_TURN});
      }
      break;
    }
    case 5:
      onBone(bodyAttachementFiveHand, pathHandL);
      break;
    case 10:
      onBone(bodyAttachementTenHandLeft, pathHandL);
      onBone(bodyAttachementTenHandRight, pathHandR);
      break;
    case 11:
      onBone(bodyAttachementElevenFootLeft, pathFootL);
      onBone(bodyAttachementElevenFootRight, pathFootR);
      onBone(bodyAttachementElevenShortsLeft, pathLegL);
      onBone(bodyAttachementElevenShortsRight, pathLegR);
      socks(socksElevenPaths, socksElevenMaterials);
      break;
    case 12:
      onBone(bodyAttachementTweleveRing, pathArmL);
      onBone(bodyAttachementTweleveShortsLeft, pathLegL);
      onBone(bodyAttachementTweleveShortsRight, pathLegR);
      break;
    case 15:
      onBone(bodyAttachementFifthteenFootLeft, pathFootL);
      onBone(bodyAttachementFifthteenFootRight, pathFootR);
      socks(socksFifthteenPaths, socksFifthteenMaterials);
      break;
    case 18:
      onBone(bodyAttachementEighteenWatch, pathArmL);
      onBone(bodyAttachementEighteenShortsLeft, pathLegL);
      onBone(bodyAttachementEighteenShortsRight, pathLegR);
      break;
    case 20:
      onBone(bodyAttachementTwentyWatch, pathHandL);
      onBone(bodyAttachementTwentyShoeL, pathFootL);
      onBone(bodyAttachementTwentyShoeR, pathFootR);
      // The returned clone is not needed, as the hat keeps the cube's own orientation. When no
      // cell holds the marker, no hat is added and nothing is logged.
      onMarkedCubes(bodyAttachementTwentyHat, MARKER_HAT);
      break;
    default:
      break;
  }
}

}  // namespace Quillon::Tallo
