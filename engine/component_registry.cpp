/*
 * Keeps two tables over the same entries: one by name, which owns them and serves creation, and
 * one by C++ type, which points into the first and leads from a live component back to its name.
 * Registration fills both.
 */
#include "engine/component_registry.h"

#include <map>
#include <unordered_map>

#include "engine/object.h"

namespace engine {

namespace {
struct Entry {
  std::string name;
  std::string fullName;
  ComponentRegistry::Factory factory;
};
struct Tables {
  // Map nodes stay put as others are added, which keeps the pointers in byType valid.
  std::map<std::string, Entry, std::less<>> byName;
  std::unordered_map<std::type_index, const Entry*> byType;
};
Tables& Registry() {
  // Built on first use, since static registrars in other source files may run before this file's
  // own statics.
  static Tables tables;
  return tables;
}
}  // namespace

void ComponentRegistry::Register(std::string name, std::string fullName, std::type_index type,
                                 Factory factory) {
  auto& t = Registry();
  auto [it, inserted] =
      t.byName.insert_or_assign(name, Entry{name, std::move(fullName), std::move(factory)});
  t.byType[type] = &it->second;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto& t = Registry();
  auto it = t.byName.find(name);
  if (it == t.byName.end()) return nullptr;
  return it->second.factory();
}

bool ComponentRegistry::Has(std::string_view name) {
  return Registry().byName.find(name) != Registry().byName.end();
}

std::string_view ComponentRegistry::NameOf(const Component& component) {
  auto& t = Registry();
  // typeid gives the object's most derived type, so an unregistered subclass does not get its
  // base's name.
  auto it = t.byType.find(std::type_index(typeid(component)));
  return it == t.byType.end() ? std::string_view("Component") : std::string_view(it->second->name);
}

std::string_view ComponentRegistry::FullNameOf(std::type_index type) {
  auto& t = Registry();
  auto it = t.byType.find(type);
  return it == t.byType.end() ? std::string_view("Component")
                              : std::string_view(it->second->fullName);
}

}  // namespace engine
