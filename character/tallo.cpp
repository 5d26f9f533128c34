/*
 * Builds a playable character from a grid of text cells and keeps its parts together while it
 * animates. Init loads the parsed shape data, picks the entry for talloNum and hands over to
 * CreateBlock, which runs the build steps in a fixed order because later steps read what earlier
 * ones leave in members such as centerX, face, boneHip and limbOffsets. ChangeShape draws another
 * shape index and runs the same build again, so it needs a finished build first. Between builds,
 * OnLateUpdate repositions body and limbs, and pointer input goes out through the two events.
 */
#include "character/tallo.h"

#include <algorithm>
#include <limits>

#include "character/pipsy_sprite.h"
#include "character/tallo_cube.h"
#include "character/tallo_data_parser.h"
#include "common/extensions.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/render_fields.h"
#include "engine/render/renderer.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "media/tallo_lipsync_audio.h"

// Face templates in scene files: {"Name": "Tallo 3", "Templates": ["prefabs/...", ...]}.
template <>
struct engine::FieldCodec<Quillon::Tallo::FaceTemplates> {
  // Returns false only when the value is not an object. An unknown key is reported under its full
  // field path, yet the read still succeeds with the known fields.
  static bool Read(const nlohmann::json& j, Quillon::Tallo::FaceTemplates& v, FieldIO& io,
                   const std::string& f) {
    if (!j.is_object()) return false;
    nlohmann::json copy = j;
    FieldIO nested(FieldIO::Mode::Read, copy, io.Context(), f);
    // The list is read as AssetRefs, the type other asset fields use, but only their paths are
    // kept. AddFace wraps the chosen path in an AssetRef again when it clones.
    std::vector<AssetRef> templates;
    nested("Name", v.Name);
    nested("Templates", templates);
    for (const std::string& key : nested.UnusedKeys()) {
      if (io.Context()) io.Context()->ReportError(f + "." + key, "unknown field");
    }
    // Cleared first, so reading into a value that already holds templates replaces them instead of
    // appending.
    v.Templates.clear();
    for (const AssetRef& t : templates) v.Templates.push_back(t.path);
    return true;
  }
  static nlohmann::json Write(const Quillon::Tallo::FaceTemplates& v, FieldIO&) {
    return {{"Name", v.Name}, {"Templates", v.Templates}};
  }
  static constexpr const char* NAME = "an object";
};

namespace Quillon::Tallo {

namespace {
// A namespace-scope object, so the component is registered during static initialization, before
// any scene can ask for it by name.
const engine::RegisterComponent<Tallo> REGISTER{"Tallo", "Quillon.Tallo.Tallo"};

// Counts the first draw too: ChangeShape draws once before its loop and at most 19 times inside
// it.
constexpr int MAX_SHAPE_DRAWS = 20;

// The identity local transform means children placed under a holder use the parent's coordinates
// until the holder itself is moved.
engine::Transform* CreateHolder(engine::World& world, const char* name, engine::Transform& parent) {
  engine::GameObject* go = world.CreateObject(name, &parent);
  engine::Transform& t = go->GetTransform();
  t.SetLocalPosition(glm::vec3(0.0f));
  t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  t.SetLocalScale(glm::vec3(1.0f));
  return &t;
}

// Whether the text after the first character reads as a decimal integer above 0.
bool IsPositiveNumber(const std::string& block) {
  if (block.empty()) return false;
  long long value = 0;
  for (char ch : block) {
    if (ch < '0' || ch > '9') return false;
    // Capping at the int32 maximum on each digit keeps the product within long long, so a digit
    // string of any length cannot overflow. The loop still runs on to reject a later non-digit.
    value = std::min<long long>(value * 10 + (ch - '0'), std::numeric_limits<int32_t>::max());
  }
  return value > 0;
}
}  // namespace

// Returns null when the prefab cannot be instantiated, so callers must test the result. Rotation
// and position from the prefab's root are overwritten; its scale is left as instantiated.
engine::GameObject* Tallo::CloneUnder(engine::World& world, const engine::AssetRef& prefab,
                                      engine::Transform& parent, const glm::vec3& localPosition) {
  engine::GameObject* go = engine::SceneIO::Instantiate(world, prefab.path, &parent);
  if (!go) return nullptr;
  go->GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  go->GetTransform().SetLocalPosition(localPosition);
  return go;
}

void Tallo::Fields(engine::FieldIO& io) {
  io("talloNum", talloNum);
  io("shapeIndex", shapeIndex);
  io("dataPath", dataPath);
  io("blockTemplate", blockTemplate);
  // The list is bounded by MAX_TALLOS because it is indexed by Tallo number minus one, one entry
  // per number.
  io("faceTemplates", faceTemplates, MAX_TALLOS);
  io("bodyModelShort", bodyModelShort);
  io("bodyModelLong", bodyModelLong);
  io("bodyModelLongLessY", bodyModelLongLessY);
  io("bodyModelEight", bodyModelEight);
  io("bodyAnimationControllerShort", bodyAnimationControllerShort);
  io("bodyAnimationControllerLong", bodyAnimationControllerLong);
  io("bodyAnimationControllerLongLessY", bodyAnimationControllerLongLessY);
  io("bodyAnimationControllerEight", bodyAnimationControllerEight);
  io("pathHips", pathHips);
  io("pathHipsEight", pathHipsEight);
  io("pathArmL", pathArmL);
  io("pathArmR", pathArmR);
  io("pathLegL", pathLegL);
  io("pathLegR", pathLegR);
  io("pathHandL", pathHandL);
  io("pathHandR", pathHandR);
  io("pathFootL", pathFootL);
  io("pathFootR", pathFootR);
  io("diceTextures", diceTextures);
  io("paintTextures", paintTextures);
  io("pipsyTemplate", pipsyTemplate);
  io("shadowTemplate", shadowTemplate);
  io("bodyAttachementTwoShoeL", bodyAttachementTwoShoeL);
  io("bodyAttachementTwoShoeR", bodyAttachementTwoShoeR);
  io("bodyAttachementThreeButtons", bodyAttachementThreeButtons);
  io("bodyAttachementFiveHand", bodyAttachementFiveHand);
  io("bodyAttachementTenHandLeft", bodyAttachementTenHandLeft);
  io("bodyAttachementTenHandRight", bodyAttachementTenHandRight);
  io("bodyAttachementElevenFootLeft", bodyAttachementElevenFootLeft);
  io("bodyAttachementElevenFootRight", bodyAttachementElevenFootRight);
  io("bodyAttachementElevenShortsLeft", bodyAttachementElevenShortsLeft);
  io("bodyAttachementElevenShortsRight", bodyAttachementElevenShortsRight);
  io("bodyAttachementTweleveRing", bodyAttachementTweleveRing);
  io("bodyAttachementTweleveShortsLeft", bodyAttachementTweleveShortsLeft);
  io("bodyAttachementTweleveShortsRight", bodyAttachementTweleveShortsRight);
  io("bodyAttachementFourteenHelmet", bodyAttachementFourteenHelmet);
  io("bodyAttachementFifthteenFootLeft", bodyAttachementFifthteenFootLeft);
  io("bodyAttachementFifthteenFootRight", bodyAttachementFifthteenFootRight);
  io("bodyAttachementEighteenWatch", bodyAttachementEighteenWatch);
  io("bodyAttachementEighteenShortsLeft", bodyAttachementEighteenShortsLeft);
  io("bodyAttachementEighteenShortsRight", bodyAttachementEighteenShortsRight);
  io("bodyAttachementTwentyWatch", bodyAttachementTwentyWatch);
  io("bodyAttachementTwentyShoeL", bodyAttachementTwentyShoeL);
  io("bodyAttachementTwentyShoeR", bodyAttachementTwentyShoeR);
  io("bodyAttachementTwentyHat", bodyAttachementTwentyHat);
  io("socksTwoPaths", socksTwoPaths);
  io("socksElevenPaths", socksElevenPaths);
  io("socksFifthteenPaths", socksFifthteenPaths);
  io("socksTwentyPaths", socksTwentyPaths);
  io("socksTwoMaterials", socksTwoMaterials);
  io("socksElevenMaterials", socksElevenMaterials);
  io("socksFifthteenMaterials", socksFifthteenMaterials);
  io("socksTwentyMaterials", socksTwentyMaterials);
}

// Exposes values computed by the build rather than scene settings; the cube count and the
// controller are derived on the spot instead of being stored as members.
void Tallo::State(engine::FieldIO& io) {
  io("talloTotal", talloTotal);
  io("shapeTotal", shapeTotal);
  io("isCreated", isCreated);
  io("centerX", centerX);
  io("cubeCount", static_cast<int>(CubesList.size()));
  io("bodyController", bodyAnimator.Controller());
  io("boundsCenter", bounds.center);
  io("boundsSize", bounds.size);
}

// Turns the 1-based number into a 0-based index: Tallo 5 gives 4. A number below 1 is logged but
// the negative index is still returned, and the upper end is not checked, so callers must test the
// range themselves.
int32_t Tallo::TalloIndex() const {
  const int32_t index = talloNum - 1;
  if (index < 0) {
    engine::Log::Error("[Tallo] Index is less than 0. Tallo Num is wrong, should be 1 to " +
                       std::to_string(std::max(talloTotal, 1)) + ".");
  }
  return index;
}

// An index outside the shapes yields a shared empty shape, so the build steps need no null test.
// Otherwise the reference points into tlData and lasts only until Init assigns that again.
const TalloShapeData& Tallo::CurrentShape() const {
  static const TalloShapeData EMPTY;
  if (shapeIndex < 0 || static_cast<size_t>(shapeIndex) >= tlData.Shapes.size()) return EMPTY;
  return tlData.Shapes[static_cast<size_t>(shapeIndex)];
}

TalloShapeData Tallo::ShapeData() const {
  return CurrentShape();
}

// Each early return leaves the Tallo unbuilt and isCreated untouched, so ChangeShape keeps
// refusing after a failed first Init.
void Tallo::Init(float scale) {
  GetTransform().SetLocalScale({scale, scale, 1.0f});
  const TalloAllData& data = TalloDataParser::LoadAndParseData(dataPath);
  if (!data.IsValid) return;
  const auto entries = static_cast<int32_t>(data.Tallos.size());
  talloTotal = entries;
  // A number without an entry is not built as some other Tallo: that would show the
  // wrong number of cubes under this Tallo's number.
  if (talloNum < 1 || talloNum > entries) {
    engine::Log::Error("[Tallo] Init: no shape entry for Tallo " + std::to_string(talloNum) + " (" +
                       GetTransform().Path() + "). Path=" + dataPath + ", entries 1 to " +
                       std::to_string(entries));
    return;
  }
  const int32_t index = TalloIndex();
  // A copy of this Tallo's entry, so the shape lookups no longer depend on the parser's cache.
  tlData = data.Tallos[static_cast<size_t>(index)];
  const auto shapes = static_cast<int32_t>(tlData.Shapes.size());
  if (shapes == 0) {
    engine::Log::Error("[Tallo] Init: the shape data has no shape for Tallo " +
                       std::to_string(talloNum) + ". Path=" + dataPath);
    return;
  }
  // Unlike a wrong Tallo number, a wrong shape index is only reported and then clamped: with 3
  // shapes, index 7 becomes 2 and -1 becomes 0.
  if (shapeIndex < 0 || shapeIndex >= shapes) {
    const int32_t used = std::clamp(shapeIndex, 0, shapes - 1);
    engine::Log::Error("[Tallo] Init: shape index " + std::to_string(shapeIndex) +
                       " is outside the shapes of Tallo " + std::to_string(talloNum) + " (" +
                       GetTransform().Path() + "). Path=" + dataPath + ", entry " +
                       std::to_string(talloNum) + ", shapes 0 to " + std::to_string(shapes - 1) +
                       "; shape " + std::to_string(used) + " is used");
  }
  shapeIndex = std::clamp(shapeIndex, 0, shapes - 1);
  // Holds the last valid index, not the number of shapes: 3 shapes give 2. ChangeShape adds the 1
  // back for its random range.
  shapeTotal = shapes - 1;
  // Must be looked up before CreateBlock, whose InitLipsync step uses it. It may be null, and the
  // character is then built without lipsync.
  audioLipsync = GetGameObject().GetComponent<TalloLipsyncAudio>();
  CreateBlock({scale, scale, 1.0f});
}

// The order matters. Cubes must exist under the holder before centring, centring sets centerX for
// the face, and the face must be known before lipsync receives it. Adding a step means checking
// which members it reads and placing it after the step that writes them.
void Tallo::CreateBlock(const glm::vec3& scaleVector) {
  Extensions::RemoveAllChildren(GetTransform(), true);
  // Entries of the previous build would refer to removed limbs, and would also be scaled a second
  // time below.
  limbOffsets.clear();

  SetupHeirachy();
  AddCubes();
  CenterCubes();
  AddBody();
  AddFace();
  InitLipsync();
  // Tallo 8 has its own body model and hip path, and so its own limb steps.
  if (talloNum == 8) {
    AddArmsEight();
    AddLegsEight();
  } else {
    AddArms();
    AddLegs();
  }
  AddPipsy();
  ColoriseLimbs();
  // Measured once the cubes and face hang under the root, and kept in world space. This is a
  // snapshot: it does not follow the character when it moves later.
  if (engine::Transform* root = rootHolder.Get()) bounds = GetBounds(root->GetGameObject());
  AddShadow();
  AddCollider();
  AddAttachements();
  // Applied once per build, to offsets collected afresh since the clear above, so repeated shape
  // changes do not compound the scale.
  for (LimbOffset& limb : limbOffsets) limb.Offset *= scaleVector;
  StartRoutine(UpdateModelSettings());
  // Puts body and limbs in place at once, rather than leaving them unposed until the next late
  // update.
  UpdateBodyAndLimbPositions();
  // Set last, so the flag is first raised only after a complete run of the build steps.
  isCreated = true;
}

void Tallo::SetupHeirachy() {
  engine::World& world = GetWorld();
  // A holder is created only when the reference no longer resolves. One that is still alive is
  // reused, which is why its children are cleared as well.
  if (!rootHolder) rootHolder = CreateHolder(world, ROOT_HOLDER_NAME, GetTransform());
  Extensions::RemoveAllChildren(*rootHolder, true);
  if (!cubeHolder) cubeHolder = CreateHolder(world, CUBE_HOLDER_NAME, *rootHolder);
  Extensions::RemoveAllChildren(*cubeHolder, true);
}

// Row 0 of the data is the top of the shape, so rows are walked from the last one up to give the
// counting order. With 3 rows, row 2 lands at y 0 and row 0 at y 2.
void Tallo::AddCubes() {
  CubesDict.clear();
  CubesList.clear();
  const TalloShapeData& shape = CurrentShape();
  engine::World& world = GetWorld();
  int32_t index = 0;
  for (int32_t r = shape.Rows - 1; r >= 0; --r) {
    for (int32_t c = 0; c < shape.Cols; ++c) {
      const std::string& raw = shape.Cell(c, r);
      // The first character is the cell's marker and the rest its number. The test for an empty
      // cell is needed because substr(1) on an empty string throws.
      const std::string block = raw.empty() ? std::string() : raw.substr(1);
      if (!IsPositiveNumber(block)) continue;
      const glm::vec3 position(static_cast<float>(c), static_cast<float>(shape.Rows - 1 - r), 0);
      engine::GameObject* go = CloneUnder(world, blockTemplate, *cubeHolder, position);
      // A template that cannot be cloned fails the same way for every cell.
      if (!go) return;
      auto* cube = go->AddComponent<TalloCube>();
      cube->Init(talloNum, raw, block, index, shape, r, c, diceTextures, paintTextures);
      // Advances only for cells that become cubes, so cube indices have no gaps and match
      // positions in CubesList.
      ++index;
      // The key uses the data's row, counted from the top: in a shape 4 columns wide, row 1,
      // column 2 is stored under 6.
      CubesDict[GetCubeIndex(r, c, shape.Cols)] = cube;
      CubesList.emplace_back(cube);
    }
  }
}

// Finds the middle of the stance from the leg markers in the bottom row. Legs in columns 1 and 4
// give 2.5, so the cubes shift left by 2.5 and the stance sits on x 0. A joined marker in column 3
// gives 3 and ends the search. Without markers the result is 0 and nothing shifts.
void Tallo::CenterCubes() {
  const TalloShapeData& shape = CurrentShape();
  int32_t left = 0;
  int32_t right = 0;
  const int32_t ground = shape.Rows - 1;
  for (int32_t c = 0; c < shape.Cols; ++c) {
    const std::string& cell = shape.Cell(c, ground);
    if (cell == MARKER_LEGS_JOINED) {
      left = right = c;
      break;
    }
    if (cell == MARKER_LEG_LEFT) left = c;
    if (cell == MARKER_LEG_RIGHT) right = c;
  }
  centerX = shape.Cols == 0 ? 0.0f : static_cast<float>(left + right) / 2.0f;
  if (engine::Transform* holder = cubeHolder.Get()) holder->SetLocalPosition({-centerX, 0, 0});
}

// Numbers without a case of their own get the long body. The clone hangs beside the root holder,
// not inside it, since the root is placed from the body's hip and must not also carry it.
void Tallo::AddBody() {
  const engine::AssetRef* model = &bodyModelLong;
  const engine::AssetRef* controller = &bodyAnimationControllerLong;
  switch (talloNum) {
    case 1:
      model = &bodyModelShort;
      controller = &bodyAnimationControllerShort;
      break;
    case 2:
    case 11:
    case 15:
      model = &bodyModelLongLessY;
      controller = &bodyAnimationControllerLongLessY;
      break;
    case 8:
      model = &bodyModelEight;
      controller = &bodyAnimationControllerEight;
      break;
    default:
      break;
  }
  engine::GameObject* clone = CloneUnder(GetWorld(), *model, GetTransform(), glm::vec3(0.0f));
  body = clone;
  // Reset before the clone is tested, so a failed clone cannot leave the hip of the previous body
  // in use.
  boneHip.Reset();
  if (clone) {
    // Half a turn about the world's vertical axis, so the model faces the other way.
    engine::Transform& t = clone->GetTransform();
    // Multiplying on the left applies the turn in world space, on top of whatever rotation the
    // parents already give.
    t.SetRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)) * t.Rotation());
    t.SetLocalPosition(glm::vec3(0.0f));
    boneHip = t.Find(talloNum == 8 ? pathHipsEight : pathHips);
  }
  if (!boneHip) engine::Log::Error("[Tallo] Could not find bone hip.");
  bodyAnimator.Bind(clone, *controller);
}

// Finds the box around all cells whose first character is the face marker, picks a template by the
// size of that box and clones it over the middle.
void Tallo::AddFace() {
  const TalloShapeData& shape = CurrentShape();
  // The limits start inverted, so any face cell pulls them into order, and minX > maxX afterwards
  // can only mean that none was found.
  int32_t minX = std::numeric_limits<int32_t>::max();
  int32_t maxX = std::numeric_limits<int32_t>::min();
  int32_t minY = minX;
  int32_t maxY = maxX;
  for (int32_t c = 0; c < shape.Cols; ++c) {
    for (int32_t r = 0; r < shape.Rows; ++r) {
      const std::string& cell = shape.Cell(c, r);
      if (cell.empty() || cell[0] != MARKER_FACE) continue;
      minX = std::min(minX, c);
      maxX = std::max(maxX, c);
      minY = std::min(minY, r);
      maxY = std::max(maxY, r);
    }
  }
  // Cleared before the early returns, so that InitLipsync gets null rather than a face from an
  // earlier build.
  face.Reset();
  if (minX > maxX) {
    engine::Log::Error(
        "[Tallo] AddFace: the shape has no face cell, so the Tallo has no face. Tallo=" +
        std::to_string(talloNum));
    return;
  }
  const int32_t width = maxX - minX + 1;
  const int32_t height = maxY - minY + 1;
  // Square boxes of 1, 2 and 3 cells use templates 0, 1 and 2. Every other size, such as 2 by 1,
  // uses 3.
  int32_t sizeIndex = 3;
  if (width == 1 && height == 1) sizeIndex = 0;
  if (width == 2 && height == 2) sizeIndex = 1;
  if (width == 3 && height == 3) sizeIndex = 2;

  const int32_t index = TalloIndex();
  if (index < 0 || static_cast<size_t>(index) >= faceTemplates.size() ||
      faceTemplates[static_cast<size_t>(index)].Templates.empty()) {
    engine::Log::Error("[Tallo] AddFace: no face templates are set for Tallo " +
                       std::to_string(talloNum) + ".");
    return;
  }
  const std::vector<std::string>& templates = faceTemplates[static_cast<size_t>(index)].Templates;
  // A short list falls back to its last template: with two templates, size index 3 picks 1. The
  // subtraction cannot wrap, because an empty list has returned above.
  const size_t chosen = std::min(static_cast<size_t>(sizeIndex), templates.size() - 1);
  // centerX is subtracted here because the face hangs from the root, not from the shifted cube
  // holder. Face columns 1 to 2 with centerX 1.5 give x 0; rows 0 to 1 of a 4-row shape give y 3 -
  // 0.5 = 2.5, as rows count down and y counts up. The shape's own offset is then added.
  const glm::vec3 position(static_cast<float>(minX + maxX) / 2.0f - centerX + shape.OffsetFace.x,
                           static_cast<float>(shape.Rows - 1) -
                               static_cast<float>(minY + maxY) / 2.0f + shape.OffsetFace.y,
                           -0.5f);
  face = CloneUnder(GetWorld(), engine::AssetRef{templates[chosen]}, *rootHolder, position);
}

void Tallo::InitLipsync() {
  if (TalloLipsyncAudio* audio = audioLipsync.Get()) audio->Init(talloNum, face.Get());
}

void Tallo::ChangeShape() {
  if (!isCreated) {
    engine::Log::Error(
        "[Tallo] SetRandomShapeIndex is being called before the shape has been initialized.");
    return;
  }
  // Redraws until the index differs, with a bound so the loop also ends when there is only one
  // shape. In that case the same shape is simply built again.
  int32_t drawn = engine::Random::Range(0, shapeTotal + 1);
  for (int draws = 1; draws < MAX_SHAPE_DRAWS && drawn == shapeIndex; ++draws) {
    drawn = engine::Random::Range(0, shapeTotal + 1);
  }
  shapeIndex = drawn;
  // Passes on the scale Init stored in the transform, so the new limb offsets match the size
  // already in use.
  CreateBlock(GetTransform().LocalScale());
  StartRoutine(HideAndShowBlockToCoverLimbGlitch());
}

// Does nothing without a lipsync component, which includes any call made before Init has looked it
// up.
void Tallo::SetAudioMixer(const std::string& group) {
  if (TalloLipsyncAudio* audio = audioLipsync.Get()) audio->SetAudioMixerGroup(group);
}

void Tallo::PlayAnimationTrigger(const std::string& animationNameTrigger) {
  bodyAnimator.SetTrigger(animationNameTrigger);
}

void Tallo::OnPointerClick(const engine::PointerEventData&) {
  if (Event_Click.HasSubscribers()) Event_Click.Raise(this);
}

void Tallo::OnPointerDown(const engine::PointerEventData&) {
  if (Event_Press.HasSubscribers()) Event_Press.Raise(this);
}

// There is no isCreated test here, so the update it calls also runs on frames before the first
// build.
void Tallo::OnLateUpdate() {
  UpdateBodyAndLimbPositions();
}

engine::Bounds Tallo::GetBounds(engine::GameObject& obj) {
  bool any = false;
  engine::Bounds box;
  for (engine::Renderer* renderer : obj.GetComponentsInChildren<engine::Renderer>(false)) {
    if (!renderer->Enabled()) continue;
    if (!any) {
      // The first renderer sets the box instead of growing a default one, which would drag the
      // origin in: boxes spanning x 5 to 6 and 6 to 7 must give 5 to 7, not 0 to 7.
      box = renderer->Bounds();
      any = true;
    } else {
      box.Encapsulate(renderer->Bounds());
    }
  }
  return any ? box : engine::Bounds();
}

}  // namespace Quillon::Tallo
