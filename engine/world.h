#pragma once
// The world: every live scene object, the loaded scenes, the clock, the routines and
// the per-frame order of calls.
//
// One frame (Step):
//   1. the clock advances; frame hooks run (input dispatch)
//   2. OnStart for components that have not started yet
//   3. OnUpdate for every started, enabled component in an active object
//   4. routines resume, tweens step
//   5. OnLateUpdate
//   6. late hooks run (rendering collects what to draw)
//   7. objects destroyed during the frame are removed; a requested scene load happens

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/services.h"
#include "engine/time.h"

namespace engine {

struct SceneInfo {
  int handle = 0;
  std::string name;
  std::string path;  // asset path of the scene file, empty for scenes made in code
  int buildIndex = -1;
};

class World {
 public:
  // Handle of the scene whose objects survive scene loads.
  static constexpr int PERSISTENT_SCENE = 0;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world being run (the most recently constructed one that is still alive).

  // The services of the run this world belongs to (see engine/services.h); its owner
  // hands them over before any scene loads, and they outlive the world.
  engine::Services& Services() const { return *services; }
  void SetServices(engine::Services& value);

  // Objects.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Destroys at the end of the frame. Children go with their parent.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Destroys now: callbacks run and weak references read empty at once; the memory
  // is released at the end of the frame, so a component may destroy itself safely.
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);
  void DontDestroyOnLoad(GameObject* object);

  // Finds an object by path from the roots of the loaded scenes ("Row/Tallo 3/Root").
  // A leading "/" is allowed. Inactive objects are found too.
  GameObject* Find(std::string_view path) const;
  std::vector<GameObject*> RootObjects() const;
  std::vector<GameObject*> RootObjects(int sceneHandle) const;
  const std::vector<std::unique_ptr<GameObject>>& AllObjects() const { return objects; }

  // Every live component that is a T, in the order they were added, visited without a
  // scan of the world: the first request for a type builds its list, which the world then
  // keeps as components are added and destroyed. Components in inactive objects are
  // skipped unless includeInactive. Components added during the visit are not visited.
  template <class T, class Visit>
  void ForEachOfType(Visit&& visit, bool includeInactive = false) const {
    const std::vector<Component*>& list = ListOf<T>();
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
      Component* c = list[i];
      if (c->destroyed) continue;
      if (!includeInactive && !c->GetGameObject().ActiveInHierarchy()) continue;
      visit(Cast<T>(c));
    }
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> result;
    ForEachOfType<T>([&](T* typed) { result.push_back(typed); }, includeInactive);
    return result;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : ListOf<T>()) {
      if (c->destroyed) continue;
      if (!includeInactive && !c->GetGameObject().ActiveInHierarchy()) continue;
      return Cast<T>(c);
    }
    return nullptr;
  }

  // Scenes.
  int CreateScene(std::string name, std::string path = {}, int buildIndex = -1);
  const std::vector<SceneInfo>& Scenes() const { return scenes; }
  const SceneInfo* ActiveScene() const;
  void SetActiveScene(int handle);
  // Destroys every object of every scene except the persistent one, now.
  void UnloadAllScenes();

  // Lifecycle batches: while loading, components are added without callbacks; the
  // outermost EndLoad creates (OnCreate, OnEnable) everything added meanwhile, in order.
  void BeginLoad();
  void EndLoad();

  // Frames.
  void Step(float dt);
  Clock& GetClock() { return clock; }
  const Clock& GetClock() const { return clock; }
  RoutineScheduler& Routines() { return routines; }

  using Hook = std::function<void()>;
  enum class HookStage {
    FrameStart,   // after the clock advances, before any OnStart/OnUpdate (input dispatch)
    AfterUpdate,  // after the routines, before OnLateUpdate (tweens, animators)
    FrameEnd,     // after OnLateUpdate (background scene loads, draw preparation)
  };
  // Keeps a hook registered while it lives; destroying or resetting it removes the hook
  // (also from inside a running hook). Outliving the world is safe.
  class HookHandle {
   public:
    HookHandle() = default;
    HookHandle(HookHandle&& other) noexcept;
    HookHandle& operator=(HookHandle&& other) noexcept;
    HookHandle(const HookHandle&) = delete;
    HookHandle& operator=(const HookHandle&) = delete;
    ~HookHandle() { Reset(); }
    void Reset();
    bool Active() const;

   private:
    friend class World;
    struct Hooks;
    HookHandle(std::weak_ptr<Hooks> list, uint64_t hookId) : hooks(std::move(list)), id(hookId) {}
    std::weak_ptr<Hooks> hooks;
    uint64_t id = 0;
  };
  // Runs the hook every frame at `stage` for as long as the handle lives. Hooks added
  // while hooks run start on the next frame.
  [[nodiscard]] HookHandle AddHook(HookStage stage, Hook hook);
  // Hooks for the world's whole life, for owners that outlive every frame of it (the
  // runner's own services) or that check their own liveness inside the hook.
  void AddFrameStartHook(Hook hook) { KeepHook(HookStage::FrameStart, std::move(hook)); }
  void AddAfterUpdateHook(Hook hook) { KeepHook(HookStage::AfterUpdate, std::move(hook)); }
  void AddFrameEndHook(Hook hook) { KeepHook(HookStage::FrameEnd, std::move(hook)); }
  // Runs once at the end of this frame, after destruction (scene loads).
  void RunAtEndOfFrame(Hook hook) { endOfFrame.push_back(std::move(hook)); }

  // Called by GameObject / Component.
  void RegisterComponent(Component* component);
  void CreateComponent(Component* component);
  void ActivationChanged(GameObject& object, bool nowActive);
  void EnabledChanged(Component& component);

 private:
  // The live components of one type (and of the types derived from it).
  struct TypeList {
    bool (*matches)(const Component*);
    std::vector<Component*> items;
  };
  static size_t NextTypeKey();
  template <class T>
  static size_t TypeKey() {
    static const size_t key = NextTypeKey();
    return key;
  }
  template <class T>
  static T* Cast(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(c);
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  template <class T>
  const std::vector<Component*>& ListOf() const {
    return TypeListOf(TypeKey<T>(),
                      [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
  }
  const std::vector<Component*>& TypeListOf(size_t key, bool (*matches)(const Component*)) const;

  void CallEnable(Component* c);
  void CallDisable(Component* c);
  void DestroyObjectNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  void CollectObjects(GameObject* object, std::vector<GameObject*>& out);
  void FlushDestroyed();
  void RemoveObjectStorage(GameObject* object);
  void KeepHook(HookStage stage, Hook hook);
  void RunHooks(HookStage stage);
  static void RunUpdates(std::vector<Component*>& list, bool Component::*wanted,
                         void (Component::*call)());

  std::vector<std::unique_ptr<GameObject>> objects;
  std::vector<Component*> componentSlots;
  // The components that may update / late-update, in slot order. One whose class keeps
  // the empty default drops out after its first call.
  std::vector<Component*> updateList;
  std::vector<Component*> lateUpdateList;
  // Components whose activation callbacks are running (a stack: callbacks may nest).
  std::vector<Component*> activationScratch;
  std::vector<GameObject*> subtreeScratch;  // objects being destroyed (a stack, like above)
  std::vector<Component*> flushComponents;  // the destroy queues being worked through
  std::vector<GameObject*> flushObjects;
  mutable std::vector<std::unique_ptr<TypeList>> typeLists;  // by type key
  bool componentsDestroyed = false;  // slots and type lists hold destroyed components
  std::vector<GameObject*> destroyQueue;
  std::vector<Component*> componentDestroyQueue;
  std::vector<std::unique_ptr<GameObject>> graveyard;
  std::vector<std::unique_ptr<Component>> componentGraveyard;
  std::vector<Component*> pendingCreate;
  int loadDepth = 0;
  std::vector<SceneInfo> scenes;
  int activeScene = PERSISTENT_SCENE;
  int nextSceneHandle = 1;
  uint64_t nextInstanceId = 1;
  Clock clock;
  RoutineScheduler routines;
  std::shared_ptr<HookHandle::Hooks> hooks;
  std::vector<HookHandle> keptHooks;
  std::vector<Hook> endOfFrame;
  std::vector<Hook> runningEndOfFrame;
  // Until its owner hands the run's over, a world has its own, empty until provided
  // (each ask of a missing one fails loudly).
  engine::Services ownServices;
  engine::Services* services = &ownServices;
};

}  // namespace engine
