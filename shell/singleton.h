#pragma once
// A base for components that must exist once. Instance() finds the live one, or
// creates it on a new object that survives scene loads. After the first instance of T
// is destroyed the application is taken to be quitting and Instance() returns null.
//
//   class Jukebox : public Quillon::Singleton<Jukebox> { ... };

#include <mutex>
#include <string>
#include <typeindex>

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/world.h"

namespace Quillon {

template <class T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    if (applicationIsQuitting) {
      engine::Log::Warning("[Singleton] Instance '" + FullName() +
                           "' already destroyed on application quit. Won't create again - "
                           "returning null.");
      return nullptr;
    }
    std::lock_guard lock(_lock);
    if (T* live = _instance.Get()) return live;
    engine::World* world = engine::Services::OfRun().FindWorld();
    if (!world) return nullptr;
    auto all = world->FindObjectsOfType<T>(true);
    _instance = all.empty() ? nullptr : all.front();
    if (all.size() > 1) {
      engine::Log::Error(
          "[Singleton] Something went really wrong - there should never be more than 1 "
          "singleton! Reopening the scene might fix it.");
      return _instance.Get();
    }
    if (!_instance) {
      engine::GameObject* go = world->CreateObject("(singleton) " + FullName());
      _instance = go->AddComponent<T>();
      world->DontDestroyOnLoad(go);
      engine::Log::Info("[Singleton] An instance of " + FullName() +
                        " is needed in the scene, so '" + go->Name() +
                        "' was created with DontDestroyOnLoad.");
    }
    return _instance.Get();
  }

  // For tests: forget the quitting state and the cached instance.
  static void ResetForTests() {
    applicationIsQuitting = false;
    _instance.Reset();
  }

 protected:
  void OnCreate() override {
    engine::World& world = GetWorld();
    if (world.FindObjectsOfType<T>(true).size() < 2) {
      if (T* instance = Instance()) world.DontDestroyOnLoad(&instance->GetGameObject());
      return;
    }
    engine::Log::Info(
        "More than one singleton exists in this Scene. Destroying the newer one called '" +
        GetGameObject().Name() +
        "'. You may wish to set up a Bootstrapper Scene so this does not occur.");
    world.Destroy(&GetGameObject());
  }

  void OnDestroy() override { applicationIsQuitting = true; }

 private:
  static std::string FullName() {
    return std::string(engine::ComponentRegistry::FullNameOf(typeid(T)));
  }

  static inline engine::Ref<T> _instance;
  // Recursive: creating the instance runs its OnCreate, which asks for Instance() again.
  static inline std::recursive_mutex _lock;
  static inline bool applicationIsQuitting = false;
};

}  // namespace Quillon
