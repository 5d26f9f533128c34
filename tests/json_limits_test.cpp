// Meshes, materials, animation clips and controllers, sound groups, mixers, lip-sync
// timelines, locale lists and string tables read from data refuse text that is not JSON
// or nests too deeply: one error line naming the file, and the empty or default result,
// without a stack overflow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_manager.h"
#include "engine/audio/lipsync_clip.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/resources.h"
#include "engine/settings.h"

namespace {

// Nested(3) gives "[[[]]]": well-formed JSON, so a reader can object to nothing but its depth.
std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']');
}

// Writes `text` as the asset at `assetPath` of a scratch asset root and reads it there.
bool FromAsset(const std::string& assetPath, const std::string& text,
               const std::function<bool(const std::string&)>& read) {
  const auto root = engine::Resources::Root();
  // A scratch root of its own, named after the process, keeps the broken files away from the real
  // assets.
  const auto dir =
      std::filesystem::temp_directory_path() / ("tallos_json_limits_" + std::to_string(::getpid()));
  // The asset path has a folder in it, such as "anim/", which must exist before the stream can
  // create the file.
  std::filesystem::create_directories((dir / assetPath).parent_path());
  std::ofstream(dir / assetPath) << text;
  // The loaders take paths relative to the asset root, which is global, so it is switched for the
  // call. The result is held in a variable so that the root and the disk can be restored before
  // returning.
  engine::Resources::SetRoot(dir);
  const bool result = read(assetPath);
  engine::Resources::SetRoot(root);
  std::filesystem::remove_all(dir);
  return result;
}

// Whether the reader gave its empty or default result for `text`, read as `where`.
using Reader = std::function<bool(const std::string& text, const std::string& where)>;

// One row for each kind of reader. `area` is the tag that its error line must carry, and `read`
// reduces the kind's own way of failing to a single yes or no.
struct Kind {
  const char* name;
  const char* area;
  Reader read;
};

// Readers that accept text are called directly; those that accept just a path go through
// FromAsset. A new kind of data file gets both broken texts tested by adding a row here.
const Kind KINDS[] = {
    {"mesh", "[Mesh]",
     [](const std::string& text, const std::string& where) {
       // Parse is expected to return an object even for bad text, which is why the result is
       // dereferenced: failure shows as a mesh without vertices, not as null.
       return engine::Mesh::Parse(text, where)->VertexCount() == 0;
     }},
    {"material", "[Material]",
     [](const std::string& text, const std::string& where) {
       // Compared with a newly made material instead of a fixed colour, so the row stays right if
       // the default changes.
       return engine::Material::Parse(text, where)->GetColor() ==
              engine::Material(where).GetColor();
     }},
    {"controller", "[Animator]",
     [](const std::string& text, const std::string& where) {
       return engine::AnimatorController::ParseText(text, where) == nullptr;
     }},
    {"clip", "[AnimationClip]",
     [](const std::string& text, const std::string& where) {
       return FromAsset("anim/" + where + ".json", text, [](const std::string& path) {
         return engine::AnimationClip::Load(path) == nullptr;
       });
     }},
    {"groups", "[AudioManager]",
     [](const std::string& text, const std::string& where) {
       return FromAsset("audio/" + where + ".json", text, [](const std::string& path) {
         engine::AudioManager audio;
         // Checks the return value and the stored groups, since a reader could report failure and
         // still keep part of the data.
         return !audio.LoadGroups(path) && audio.Data().groups.empty();
       });
     }},
    {"mixers", "[AudioManager]",
     [](const std::string& text, const std::string& where) {
       return FromAsset("audio/" + where + ".json", text, [](const std::string& path) {
         engine::AudioManager audio;
         return !audio.LoadMixers(path) && audio.FindMixer("TLVOMixer") == nullptr;
       });
     }},
    {"lipsync", "[LipsyncClip]",
     [](const std::string& text, const std::string& where) {
       return FromAsset("audio/" + where + ".lipsync.json", text, [](const std::string& path) {
         engine::AudioManager audio;
         return engine::LipsyncClip::Load(path, audio) == nullptr;
       });
     }},
    {"locales", "[Localization]",
     [](const std::string& text, const std::string& where) {
       engine::Settings settings;
       engine::Localization localization{settings};
       // A refused list must leave one locale available, not none.
       return !localization.LoadLocalesText(text, "File=" + where) &&
              localization.AvailableLocales().size() == 1;
     }},
    {"table", "[Localization]",
     [](const std::string& text, const std::string& where) {
       return !engine::Localization::ParseTableText(text, "es", "File=" + where);
     }},
};

TEST(JsonLimits, BrokenOrTooDeepDataIsOneLineAndAnEmptyResult) {
  struct Text {
    const char* label;
    std::string text;
    const char* detail;
  };
  // The first text stops in the middle of an object. The second is valid, but its 100000 levels
  // would exhaust the stack of a parser that recursed without a limit, ending the whole test
  // program.
  const Text texts[] = {
      {"broken", "{\"color\": ", "not valid JSON"},
      {"deep", "{\"color\": " + Nested(100000) + "}", "nest deeper than"},
  };
  for (const Kind& kind : KINDS) {
    for (const auto& [label, text, detail] : texts) {
      SCOPED_TRACE(std::string(kind.name) + " " + label);
      engine::ScopedLogCapture log;
      // Doubles as the file name for readers that load from disk: "clip_deep" becomes
      // anim/clip_deep.json. Finding it in the log therefore shows that the message names its
      // source.
      const std::string where = std::string(kind.name) + "_" + label;
      EXPECT_TRUE(kind.read(text, where));
      // There must be exactly one error, and the tag, the source and the cause must each occur
      // once. A second report of the same failure by an outer loader would break these counts.
      EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 1u);
      EXPECT_EQ(log->Count(kind.area), 1u);
      EXPECT_EQ(log->Count(where), 1u);
      EXPECT_EQ(log->Count(detail), 1u);
    }
  }
}

}  // namespace
