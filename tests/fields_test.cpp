// Fields of scene files that hold a kind by name or a list of a fixed length: a value the
// field cannot hold is refused with one line naming the field, and the field keeps what
// it had.
#include <gtest/gtest.h>

#include <array>

#include "engine/ease.h"
#include "engine/fields.h"

namespace {

struct RecordingContext : engine::FieldContext {
  std::vector<std::string> errors;
  engine::GameObject* ResolveObject(const std::string&) override { return nullptr; }
  std::string NameObject(const engine::GameObject*) override { return {}; }
  void ReportError(const std::string& field, const std::string& message) override {
    errors.push_back(field + ": " + message);
  }
};

struct Holder {
  engine::Ease ease = engine::Ease::Linear;
  std::array<float, 3> offsets{1, 2, 3};
  void Fields(engine::FieldIO& io) { io("ease", ease)("offsets", offsets); }
};

struct Case {
  const char* json;
  size_t errors;
  engine::Ease ease;
  std::array<float, 3> offsets;
};

TEST(SceneFields, KindsAndFixedListsTakeOnlyWhatTheyCanHold) {
  const auto linear = engine::Ease::Linear;
  const auto second = static_cast<engine::Ease>(1);
  const Case cases[] = {
      {R"({"ease": 1, "offsets": [4, 5, 6]})", 0, second, {4, 5, 6}},
      {R"({"ease": -1})", 1, linear, {1, 2, 3}},
      {R"({"ease": 100000})", 1, linear, {1, 2, 3}},
      {R"({"ease": 4294967297})", 1, linear, {1, 2, 3}},
      {R"({"ease": "NoSuchEase"})", 1, linear, {1, 2, 3}},
      {R"({"offsets": [9]})", 1, linear, {1, 2, 3}},
      {R"({"offsets": [9, 9, 9, 9]})", 1, linear, {1, 2, 3}},
      {R"({"offsets": []})", 1, linear, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    nlohmann::json node = nlohmann::json::parse(c.json);
    RecordingContext context;
    engine::FieldIO io(engine::FieldIO::Mode::Read, node, &context);
    Holder holder;
    holder.Fields(io);
    EXPECT_EQ(context.errors.size(), c.errors);
    EXPECT_EQ(holder.ease, c.ease);
    EXPECT_EQ(holder.offsets, c.offsets);
  }
}

}  // namespace
