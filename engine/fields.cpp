/*
 * Holds the untemplated parts of field reading: the default asset check, the search for keys no
 * field claimed, and error reports under the full field path.
 */
#include "engine/fields.h"

#include "engine/resources.h"

namespace engine {

bool FieldContext::AssetExists(const std::string& path) {
  return Resources::Exists(path);
}

std::vector<std::string> FieldIO::UnusedKeys(const std::set<std::string>& reserved) const {
  std::vector<std::string> unused;
  if (!node.is_object()) return unused;
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (used.count(it.key()) || reserved.count(it.key())) continue;
    unused.push_back(it.key());
  }
  return unused;
}

void FieldIO::Error(std::string_view name, const std::string& message) const {
  // Without a context the message is dropped.
  if (context) context->ReportError(FieldPath(name), message);
}

}  // namespace engine
