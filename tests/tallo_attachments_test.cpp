/*
 * Builds Tallos by number, runs Init and inspects the finished object tree for the props, limb
 * colours and sock materials it carries. Each test writes its shape grids first, then makes a
 * Tallo and initialises it. Props are found by tag anywhere below the Tallo and described by the
 * bone or cube that holds them, while limbs are looked up by their bone path inside the body.
 * Where a build is meant to complain, a log capture opened before Init counts the messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "character/tallo.h"
#include "character/tallo_cube.h"
#include "character/tallo_globals.h"
#include "engine/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "tests/tallo_test_support.h"

namespace {

using Quillon::Tallo::Tallo;
using Quillon::Tallo::TalloCube;
using Quillon::Tallo::TalloGlobals;
using tallo_test::FixtureShape;
using tallo_test::Grid;

using TalloAttachments = tallo_test::TalloFixture;

// CollectProps goes by this tag, and one test puts it on a body mesh to see that the mesh keeps
// its material.
constexpr const char* PROP_TAG = "BLOCK_BODY_PROP";
constexpr const char* LIMB_MATERIAL = "materials/tallo/limb.json";
// Path from the body's root object, not from the Tallo; RendererAt starts its search there.
constexpr const char* LEG_LEFT_MESH = "hips/LeftUpLeg/LeftLegMesh";
constexpr const char* LEG_RIGHT_MESH = "hips/RightUpLeg/RightLegMesh";
// Matched as text against the log, so its spelling has to stay the same as that of the message
// Init writes.
constexpr const char* BUTTONS_ERROR = "[Tallo] AddAttachements: Count not add 3's buttons.";

// What a prop hangs on: a bone by name, or "cube <cell>" for a cube.
std::string HolderLabel(const engine::Transform& holder) {
  // A cube is labelled by its cell value rather than its object name, so the expected lists can
  // say which kind of cell holds the prop, such as "cube B03".
  if (const auto* cube = holder.GetGameObject().GetComponent<TalloCube>()) {
    return "cube " + cube->CellValue();
  }
  return holder.GetGameObject().Name();
}

// The roots of the props below `t`: tagged objects whose parent is not tagged.
void CollectProps(const engine::Transform& t, std::vector<const engine::Transform*>& out) {
  for (const engine::Transform* child : t.Children()) {
    // A tagged object below another tagged one belongs to the same prop and is not listed again.
    // The search still goes on beneath it.
    if (child->GetGameObject().Tag() == PROP_TAG && t.GetGameObject().Tag() != PROP_TAG) {
      out.push_back(child);
    }
    CollectProps(*child, out);
  }
}

// Starts at the Tallo itself rather than its body, because the cubes that hold buttons and hats
// are not part of the body.
std::vector<const engine::Transform*> PropRoots(const Tallo& tallo) {
  std::vector<const engine::Transform*> props;
  CollectProps(tallo.GetTransform(), props);
  return props;
}

// "holder > prop" for every prop, sorted.
std::vector<std::string> PropLabels(const Tallo& tallo) {
  std::vector<std::string> labels;
  for (const engine::Transform* prop : PropRoots(tallo)) {
    // The parent exists for each prop, since CollectProps finds props as children of something.
    labels.push_back(HolderLabel(*prop->Parent()) + " > " + prop->GetGameObject().Name());
  }
  // Makes the comparison independent of the order in the tree. Expected lists must be sorted the
  // same way, with capitals before small letters, so "cube ..." comes after the bone names.
  std::sort(labels.begin(), labels.end());
  return labels;
}

// For a unit quaternion, w is the cosine of half the angle, and q and -q are the same rotation,
// hence the absolute value. The tolerance lets through about 1.6 degrees; a half turn has w = 0.
bool IsIdentity(const glm::quat& q) {
  return std::abs(std::abs(q.w) - 1.0f) < 1e-4f;
}

// Gives null when the Tallo has no body, the path leads nowhere or the object there has no
// renderer. Callers assert on it before they read materials.
engine::Renderer* RendererAt(const Tallo& tallo, const std::string& path) {
  engine::Transform* t = tallo.Body() ? tallo.Body()->GetTransform().Find(path) : nullptr;
  return t ? t->GetGameObject().GetComponent<engine::Renderer>() : nullptr;
}

// Compares red, green and blue; alpha is left out.
void ExpectColor(const engine::Color& actual, const engine::Color& expected,
                 const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
}

// One cube with a button cell under the face; legs joined.
const Grid THREE_ONE_BUTTON = {
    {"...", "NNN", "..."}, {"<<<", "F03", ">>>"}, {"...", "B03", "..."}, {"...", "]-[", "..."}};
// One hat cell over the face.
const Grid TWENTY_ONE_HAT = {
    {"...", "NNN", "..."}, {"...", "H20", "..."}, {"<<<", "F20", ">>>"}, {"...", "]-[", "..."}};

TEST_F(TalloAttachments, EachNumberWearsItsPropsOnItsBonesAndCubes) {
  // Index n - 1 holds the shapes of Tallo n, so entries 2 and 19 belong to Three and Twenty. They
  // need grids of their own because their props hang on "B" and "H" cells.
  std::vector<std::vector<FixtureShape>> entries(20);
  entries[2] = {{THREE_ONE_BUTTON}};
  entries[19] = {{TWENTY_ONE_HAT}};
  WriteShapes(entries);
  // A number missing from this map must wear nothing. The odd spellings are the names of the prop
  // objects and are compared exactly.
  const std::map<int, std::vector<std::string>> expected = {
      {2, {"LeftFoot > Two Shoe L", "RightFoot > Two Shoe R"}},
      {3, {"cube B03 > Three Buttons"}},
      {5, {"LeftHand > Five Hand"}},
      {10, {"LeftHand > Ten Hand Left", "RightHand > Ten Hand Right"}},
      {11,
       {"LeftFoot > Eleven Foot Left", "LeftUpLeg > Eleven Shorts Left",
        "RightFoot > Eleven Foot Right", "RightUpLeg > Eleven Shorts Right"}},
      {12,
       {"LeftArm > Tweleve Ring", "LeftUpLeg > Tweleve Shorts Left",
        "RightUpLeg > Tweleve Shorts Right"}},
      {15, {"LeftFoot > Fifthteen Foot Left", "RightFoot > Fifthteen Foot Right"}},
      {18,
       {"LeftArm > Eighteen Watch", "LeftUpLeg > Eighteen Shorts Left",
        "RightUpLeg > Eighteen Shorts Right"}},
      {20,
       {"LeftFoot > Twenty Shoe L", "LeftHand > Twenty Watch", "RightFoot > Twenty Shoe R",
        "cube H20 > Twenty Hat"}},
  };
  // Fourteen's helmet is set on every Tallo but worn by none.
  for (int n = 1; n <= 20; ++n) {
    const std::string what = "Tallo " + std::to_string(n);
    Tallo* tallo = MakeTallo(n);
    // The scale goes on the Tallo's root, so a prop's local scale must still be 1 below even
    // though the Tallo is half size.
    tallo->Init(0.5f);
    auto it = expected.find(n);
    // Compares the full list, so a prop too many fails just like one that is missing or on the
    // wrong holder.
    EXPECT_EQ(PropLabels(*tallo), it == expected.end() ? std::vector<std::string>{} : it->second)
        << what;
    // Each prop sits on its holder's origin, turned like it, at the template's scale.
    for (const engine::Transform* prop : PropRoots(*tallo)) {
      EXPECT_NEAR(glm::length(prop->LocalPosition()), 0.0f, 1e-5f) << what;
      EXPECT_TRUE(IsIdentity(prop->LocalRotation())) << what;
      EXPECT_NEAR(prop->LocalScale().x, 1.0f, 1e-5f) << what;
    }
  }
}

TEST_F(TalloAttachments, LyingThreeTurnsOnlyItsLastButtonsAboutTheirForwardAxis) {
  // Standing: cubes in three rows. Lying: every cube in one row.
  const Grid standing = {{"...", "NNN", "..."},
                         {"<<<", "F03", ">>>"},
                         {"...", "B03", "..."},
                         {"...", "B03", "..."},
                         {"...", "]-[", "..."}};
  const Grid lying = {{"...", "...", "NNN", "...", "..."},
                      {"<<<", "F03", "B03", "B03", ">>>"},
                      {"...", "[__", "...", "__]", "..."}};
  // Three gets two shapes: index 0 stands and index 1 lies.
  WriteShapes({{}, {}, {{standing}, {lying}}});
  struct Case {
    int shapeIndex;
    bool lastTurned;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    const std::string what = c.lastTurned ? "lying" : "standing";
    Tallo* tallo = MakeTallo(3, c.shapeIndex);
    tallo->Init(1.0f);
    // Buttons in the order of their cubes in CubesList.
    std::vector<const engine::Transform*> buttons;
    // Goes through CubesList because "last" means last in counting order, which the order of
    // children in the tree need not show.
    for (const engine::Ref<TalloCube>& cube : tallo->CubesList) {
      for (const engine::Transform* child : cube->GetTransform().Children()) {
        if (child->GetGameObject().Name() == "Three Buttons") buttons.push_back(child);
      }
    }
    ASSERT_EQ(buttons.size(), 2u) << what;
    // The first buttons stay unturned in both poses.
    EXPECT_TRUE(IsIdentity(buttons[0]->LocalRotation())) << what;
    const glm::quat last = buttons[1]->LocalRotation();
    if (c.lastTurned) {
      // Turning the two axes shows which rotation it is. Forward staying on z means a turn about
      // z, and right ending on plus or minus y means a quarter turn, in either direction.
      const glm::vec3 forward = last * glm::vec3(0, 0, 1);
      const glm::vec3 right = last * glm::vec3(1, 0, 0);
      EXPECT_NEAR(forward.z, 1.0f, 1e-4f) << what;
      EXPECT_NEAR(std::abs(right.y), 1.0f, 1e-4f) << what;
    } else {
      EXPECT_TRUE(IsIdentity(last)) << what;
    }
  }
}

// Tells apart two ways of lacking a cell: Three without a "B" cell logs an error, while Twenty
// without an "H" cell says nothing.
TEST_F(TalloAttachments, ThreeWithoutButtonCellsLogsAndTwentyWithoutHatCellsStaysQuiet) {
  // The cell under the face is "C03" where a button cell would be "B03", so there is nothing to
  // hang buttons on.
  const Grid threePlain = {
      {"...", "NNN", "..."}, {"<<<", "F03", ">>>"}, {"...", "C03", "..."}, {"...", "]-[", "..."}};
  // Two hat cells side by side, so two hats are expected, one on each.
  const Grid twentyTwoHats = {{"...", "NNN", "NNN", "..."},
                              {"...", "H20", "H20", "..."},
                              {"<<<", "F20", "F20", ">>>"},
                              {"...", "[__", "__]", "..."}};
  const Grid twentyNoHat = {{"...", "NNN", "NNN", "..."},
                            {"...", "C20", "C20", "..."},
                            {"<<<", "F20", "F20", ">>>"},
                            {"...", "[__", "__]", "..."}};
  std::vector<std::vector<FixtureShape>> entries(20);
  entries[2] = {{threePlain}};
  entries[19] = {{twentyTwoHats}, {twentyNoHat}};
  WriteShapes(entries);
  struct Case {
    int talloNum;
    int shapeIndex;
    size_t cubeProps;
    size_t buttonErrors;
  };
  // Three expects no prop on a cube and one error; Twenty's first shape two hats and no error; its
  // second shape neither.
  for (const Case& c : {Case{3, 0, 0, 1}, Case{20, 0, 2, 0}, Case{20, 1, 0, 0}}) {
    const std::string what =
        "Tallo " + std::to_string(c.talloNum) + " shape " + std::to_string(c.shapeIndex);
    engine::ScopedLogCapture log;
    Tallo* tallo = MakeTallo(c.talloNum, c.shapeIndex);
    tallo->Init(1.0f);
    size_t onCubes = 0;
    for (const engine::Transform* prop : PropRoots(*tallo)) {
      // Twenty also wears shoes and a watch on its bones. Those holders are not cubes, so they are
      // left out of the count.
      if (const auto* cube = prop->Parent()->GetGameObject().GetComponent<TalloCube>()) {
        EXPECT_EQ(cube->CellValue(), "H20") << what;
        ++onCubes;
      }
    }
    EXPECT_EQ(onCubes, c.cubeProps) << what;
    EXPECT_EQ(log->Count(BUTTONS_ERROR), c.buttonErrors) << what;
    // The looser text must occur exactly as often as the full message, which shows that no other
    // complaint from the same step was logged.
    EXPECT_EQ(log->Count("AddAttachements"), c.buttonErrors) << what;
  }
}

TEST_F(TalloAttachments, LimbsTakeTheLimbColourExceptOnEight) {
  // Twenty empty entries: limb colours depend on the number, so no grid needs to be written out.
  WriteShapes(std::vector<std::vector<FixtureShape>>(20));
  // Fourteen shares Four's limb colour.
  const engine::Color four = TalloGlobals::GetColorLimb(4);
  for (int n : {4, 14, 8}) {
    const std::string what = "Tallo " + std::to_string(n);
    Tallo* tallo = MakeTallo(n);
    tallo->Init(1.0f);
    ASSERT_NE(tallo->Body(), nullptr) << what;
    const auto renderers = tallo->Body()->GetComponentsInChildren<engine::Renderer>(false);
    // Without this check an empty list would skip the loop and the test would pass with nothing
    // compared.
    ASSERT_FALSE(renderers.empty()) << what;
    for (engine::Renderer* renderer : renderers) {
      const std::string part = what + " " + renderer->GetGameObject().Name();
      if (n == 8) {
        // The Eight body keeps the shared materials of its template.
        EXPECT_FALSE(renderer->OwnsMaterial(0)) << part;
        EXPECT_TRUE(renderer->SharedMaterial()->IsPristineAsset()) << part;
      } else {
        // A coloured limb must have a material of its own, as a colour set on the shared asset
        // would show on everything else that uses it.
        EXPECT_TRUE(renderer->OwnsMaterial(0)) << part;
        ExpectColor(renderer->SharedMaterial()->GetColor(), four, part);
      }
    }
  }
}

// Edits a copy of the real body prefab and passes it in through a field override, so the asset
// itself stays unchanged.
TEST_F(TalloAttachments, TaggedAndInactiveBodyPartsKeepTheirMaterial) {
  // The long body with its left hand tagged as a prop and its right hand switched off.
  const std::filesystem::path assets = std::filesystem::path(TALLOS_SOURCE_DIR) / "assets";
  nlohmann::json body =
      nlohmann::json::parse(std::ifstream(assets / "prefabs/tallo/body_long.json"));
  nlohmann::json* arms = nullptr;
  // The first child of the root is the hips. The spine is found by name, and below it the arms go
  // by position, left first.
  for (auto& child : body["root"]["children"][0]["children"]) {
    if (child["name"] == "spine") arms = &child["children"];
  }
  ASSERT_NE(arms, nullptr);
  (*arms)[0]["children"][1]["children"][0]["tag"] = PROP_TAG;  // LeftHandMesh
  (*arms)[1]["children"][1]["children"][0]["active"] = false;  // RightHandMesh
  // Saved below the fixture's root under the path that MakeTallo is given below. The temporary
  // stream closes at the end of the statement, so the file is complete before it is loaded.
  std::ofstream(root / "data" / "tagged_body.json") << body.dump(1);
  WriteShapes(std::vector<std::vector<FixtureShape>>(20));

  const engine::MaterialPtr limb = engine::Material::Find(LIMB_MATERIAL);
  for (int n : {3, 4, 13}) {
    const std::string what = "Tallo " + std::to_string(n);
    Tallo* tallo = MakeTallo(n, 0, {{"bodyModelLong", "data/tagged_body.json"}});
    tallo->Init(1.0f);
    for (const char* kept : {"hips/spine/LeftArm/LeftHand/LeftHandMesh",
                             "hips/spine/RightArm/RightHand/RightHandMesh"}) {
      engine::Renderer* renderer = RendererAt(*tallo, kept);
      ASSERT_NE(renderer, nullptr) << what << " " << kept;
      // The very same material object, not just an equal colour, shows that the part was passed
      // over.
      EXPECT_EQ(renderer->SharedMaterial(), limb) << what << " " << kept;
    }
    // The arm beside the tagged hand must have the limb colour. Otherwise the two checks above
    // would also pass if no part had been coloured at all.
    engine::Renderer* arm = RendererAt(*tallo, "hips/spine/LeftArm/LeftArmMesh");
    ASSERT_NE(arm, nullptr) << what;
    ExpectColor(arm->SharedMaterial()->GetColor(), TalloGlobals::GetColorLimb(n), what);
  }
}

// The leg meshes of these three have two material slots: the first takes the limb colour, the
// second the sock.
TEST_F(TalloAttachments, SocksReplaceOnlyTheSecondMaterialOfTheTwoLegMeshes) {
  WriteShapes(std::vector<std::vector<FixtureShape>>(20));
  struct Case {
    int talloNum;
    const char* sock;
  };
  for (const Case& c :
       {Case{2, "materials/tallo/sock_two.json"}, Case{11, "materials/tallo/sock_eleven.json"},
        Case{15, "materials/tallo/sock_fifteen.json"}}) {
    const std::string what = "Tallo " + std::to_string(c.talloNum);
    Tallo* tallo = MakeTallo(c.talloNum);
    tallo->Init(1.0f);
    // Looked up by path and then compared as a pointer, so the leg has to use the shared sock
    // material and not a copy.
    const engine::MaterialPtr sock = engine::Material::Find(c.sock);
    for (const char* path : {LEG_LEFT_MESH, LEG_RIGHT_MESH}) {
      engine::Renderer* leg = RendererAt(*tallo, path);
      ASSERT_NE(leg, nullptr) << what << " " << path;
      const auto& slots = leg->SharedMaterials();
      ASSERT_EQ(slots.size(), 2u) << what << " " << path;
      // Slot 0 keeps the limb colour it was given before the socks went on.
      ExpectColor(slots[0]->GetColor(), TalloGlobals::GetColorLimb(c.talloNum), what);
      EXPECT_EQ(slots[1], sock) << what << " " << path;
    }
    // No other part of the body wears a sock.
    for (engine::Renderer* r : tallo->Body()->GetComponentsInChildren<engine::Renderer>(true)) {
      const std::string name = r->GetGameObject().Name();
      // The two legs were checked above; the remaining renderers must not have the sock in any
      // slot.
      if (name == "LeftLegMesh" || name == "RightLegMesh") continue;
      for (const engine::MaterialPtr& m : r->SharedMaterials()) EXPECT_NE(m, sock) << name;
    }
  }
  // Four's body wears no socks: its legs keep their single template material.
  Tallo* four = MakeTallo(4);
  four->Init(1.0f);
  ASSERT_NE(RendererAt(*four, LEG_LEFT_MESH), nullptr);
  EXPECT_EQ(RendererAt(*four, LEG_LEFT_MESH)->SharedMaterials().size(), 1u);
}

// Breaks one field at a time through overrides and checks that the damage stays small: one message
// that names the problem, while the rest of the outfit goes on.
TEST_F(TalloAttachments, BrokenBoneAndSockPathsAreReportedAndSkipped) {
  WriteShapes(std::vector<std::vector<FixtureShape>>(20));
  // `fields` overrides the Tallo's settings, `named` is text the message must contain, and `props`
  // is how many props are still worn.
  struct Case {
    int talloNum;
    nlohmann::json fields;
    const char* named;
    size_t props;
  };
  // Five loses its single hand prop because the bone is not found. Two and Fifteen keep both foot
  // props, as their broken fields concern socks alone.
  const std::vector<Case> cases = {
      {5, {{"pathHandL", "hips/Nowhere"}}, "hips/Nowhere", 0},
      {2, {{"socksTwoPaths", {"hips/Nowhere", LEG_RIGHT_MESH}}}, "hips/Nowhere", 2},
      {15,
       {{"socksFifthteenMaterials", {"materials/tallo/sock_fifteen.json"}}},
       "two materials",
       2},
  };
  for (const Case& c : cases) {
    const std::string what = "Tallo " + std::to_string(c.talloNum) + " " + c.named;
    engine::ScopedLogCapture log;
    Tallo* tallo = MakeTallo(c.talloNum, 0, c.fields);
    tallo->Init(1.0f);
    // The prefix is counted over the whole build, so a second complaint from the same step fails
    // the test.
    EXPECT_EQ(log->Count("[Tallo] AddAttachements"), 1u) << what;
    EXPECT_TRUE(log->Contains(c.named)) << what;
    EXPECT_EQ(PropRoots(*tallo).size(), c.props) << what;
  }
  // The leg whose path was right still wears its sock.
  Tallo* two = MakeTallo(2, 0, {{"socksTwoPaths", {"hips/Nowhere", LEG_RIGHT_MESH}}});
  two->Init(1.0f);
  // One bad path does not stop the other leg: the right one has its sock in slot 1, while the left
  // one still has the limb material there.
  EXPECT_EQ(RendererAt(*two, LEG_RIGHT_MESH)->SharedMaterials()[1],
            engine::Material::Find("materials/tallo/sock_two.json"));
  EXPECT_EQ(RendererAt(*two, LEG_LEFT_MESH)->SharedMaterials()[1],
            engine::Material::Find(LIMB_MATERIAL));
}

}  // namespace
