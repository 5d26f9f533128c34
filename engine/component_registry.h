#pragma once
// Maps the component type names used in scene files to factories, and back.
//
//   static const engine::RegisterComponent<TalloCube> REGISTER{"TalloCube", "Quillon.Tallo.TalloCube"};

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class Component;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static void Register(std::string name, std::string fullName, std::type_index type,
                       Factory factory);
  // A new component of that type, or null for an unknown name.
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  // The registered name of the component's type ("Component" when unregistered).
  static std::string_view NameOf(const Component& component);
  // The namespace-qualified name ("Quillon.Tallo.TalloCube"), or the short name.
  static std::string_view FullNameOf(std::type_index type);
};

template <class T>
struct RegisterComponent {
  explicit RegisterComponent(std::string name, std::string fullName = {}) {
    if (fullName.empty()) fullName = name;
    ComponentRegistry::Register(std::move(name), std::move(fullName), typeid(T),
                                [] { return std::make_unique<T>(); });
  }
};

}  // namespace engine
