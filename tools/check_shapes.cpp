// check_shapes [path]: checks the shape data file against the rules its readers rely
// on and prints one line per broken rule. Exits 0 when the file keeps every rule, 1 when
// it breaks any, 2 when it cannot be read. Without a path it checks the game's own file.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "character/shape_rules.h"
#include "engine/resources.h"

namespace {

constexpr const char* DEFAULT_ASSET = "data/tallo_shapes.json";

// "20 Tallos, 54 shapes", or nothing when the file has no readable list.
std::string Inventory(const std::string& text) {
  auto root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object() || !root.contains("Tallos") || !root["Tallos"].is_array()) return {};
  size_t total = 0;
  for (const auto& entry : root["Tallos"]) {
    if (entry.is_object() && entry.contains("Regular") && entry["Regular"].is_array()) {
      total += entry["Regular"].size();
    }
  }
  return std::to_string(root["Tallos"].size()) + " Tallos, " + std::to_string(total) + " shapes, ";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: check_shapes [path]\n");
    return 2;
  }
  std::string path = argc == 2 ? argv[1] : engine::Resources::FullPath(DEFAULT_ASSET).string();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "check_shapes: cannot read %s\n", path.c_str());
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();

  auto violations = Quillon::Tallo::CheckShapeFile(text.str());
  for (const auto& v : violations) std::printf("%s\n", Quillon::Tallo::Describe(v).c_str());
  std::printf("%s: %s", path.c_str(), Inventory(text.str()).c_str());
  if (!violations.empty()) {
    std::printf("%zu violations (indices count from 0; row 0 is the top row)\n", violations.size());
    return 1;
  }
  std::printf("OK\n");
  return 0;
}
