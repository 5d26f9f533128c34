/*
 * Runs the lifecycle of objects and components and fixes the order of calls within a frame.
 * `objects` owns the game objects and each object owns its components, while the slots, update
 * lists and type lists only point at them. Destruction has two phases: callbacks run and the alive
 * mark goes at once, but the storage waits in graveyards until FlushDestroyed has purged the stale
 * pointers. Callbacks may add, destroy or toggle things in the middle of a loop, so the frame
 * loops walk by index and shrink their lists only afterwards.
 */
#include "engine/world.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"

namespace engine {

// ---- Hooks --------------------------------------------------------------------

// The registered hooks of one world. A removed hook leaves an empty entry while hooks
// run (so the running loop's positions stay put) and is swept out afterwards.
struct World::HookHandle::Hooks {
  struct Entry {
    uint64_t id;
    std::shared_ptr<Hook> hook;  // shared: a hook that removes itself finishes its call
  };
  std::vector<Entry> stages[3];
  // One counter for all three stages, so an id names a single hook. It starts at 1 because a
  // handle holds 0 for "no hook".
  uint64_t nextId = 1;
  // A depth rather than a flag: should a hook cause another run, only the end of the outermost one
  // may sweep.
  int running = 0;

  void Remove(uint64_t id) {
    for (auto& list : stages) {
      for (Entry& e : list) {
        if (e.id == id) e.hook.reset();
      }
    }
    // Erasing during a run would shift the entries: if A in [A, B, C] removed itself at position
    // 0, B would move there and be skipped when the loop went on to 1.
    if (running == 0) Sweep();
  }
  void Sweep() {
    for (auto& list : stages) std::erase_if(list, [](const Entry& e) { return !e.hook; });
  }
};

// The source is left with id 0, so its destructor removes nothing.
World::HookHandle::HookHandle(HookHandle&& other) noexcept
    : hooks(std::move(other.hooks)), id(std::exchange(other.id, 0)) {}

World::HookHandle& World::HookHandle::operator=(HookHandle&& other) noexcept {
  // Without this check a self-move would Reset the handle and lose its own hook.
  if (this != &other) {
    Reset();
    hooks = std::move(other.hooks);
    id = std::exchange(other.id, 0);
  }
  return *this;
}

void World::HookHandle::Reset() {
  if (auto list = hooks.lock(); list && id != 0) list->Remove(id);
  hooks.reset();
  id = 0;
}

bool World::HookHandle::Active() const {
  auto list = hooks.lock();
  if (!list || id == 0) return false;
  for (const auto& stage : list->stages) {
    for (const auto& e : stage) {
      // An entry removed during a run keeps its id until the sweep, so the id alone does not prove
      // that the hook is still registered.
      if (e.id == id && e.hook) return true;
    }
  }
  return false;
}

World::HookHandle World::AddHook(HookStage stage, Hook hook) {
  const uint64_t id = hooks->nextId++;
  // The enum value is the index into `stages` (FrameStart 0, AfterUpdate 1, FrameEnd 2), so a new
  // stage also needs a larger array.
  hooks->stages[static_cast<int>(stage)].push_back({id, std::make_shared<Hook>(std::move(hook))});
  return HookHandle(hooks, id);
}

void World::KeepHook(HookStage stage, Hook hook) {
  // Dropping the handle would unregister the hook at once.
  keptHooks.push_back(AddHook(stage, std::move(hook)));
}

void World::RunHooks(HookStage stage) {
  auto& list = hooks->stages[static_cast<int>(stage)];
  ++hooks->running;
  // Hooks added meanwhile land past `count` and wait for the next frame.
  const size_t count = list.size();
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    // A copy, not a reference: the hook may reset its own entry, or add hooks and so make the
    // vector reallocate, while it is being called.
    std::shared_ptr<Hook> hook = list[i].hook;
    if (hook) (*hook)();
  }
  if (--hooks->running == 0) hooks->Sweep();
}

// ---- World --------------------------------------------------------------------

World::World() : hooks(std::make_shared<HookHandle::Hooks>()) {
  ownServices.Provide(*this, hooks);
  // The persistent scene takes handle 0 directly; CreateScene counts from 1, so "Untitled" gets 1
  // and becomes the active scene.
  scenes.push_back({PERSISTENT_SCENE, "DontDestroyOnLoad", "", -1});
  activeScene = CreateScene("Untitled");
  routines.SetClock(0.0, 0.0, 0);
}

World::~World() {
  // Tear down in an orderly way so that OnDisable/OnDestroy see a whole world.
  std::vector<GameObject*> roots = RootObjects();
  // Newest root first. If one root's OnDestroy destroys another, that one's memory waits in the
  // graveyard, so its pointer can still be checked here and is skipped.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyImmediate(*it);
  // RootObjects leaves out objects already queued by Destroy; they get their callbacks here.
  FlushDestroyed();
}

void World::SetServices(engine::Services& value) {
  services = &value;
  value.Provide(*this, hooks);
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = object.get();
  go->instanceId = nextInstanceId++;
  go->sceneHandle = activeScene;
  // The object's own index in `objects`, which lets RemoveObjectStorage find it without a search.
  go->objectSlot = objects.size();
  objects.push_back(std::move(object));
  if (parent) {
    // Attached as the last child: under a parent with 2 children it gets index 2. Scene and
    // activity then come from the parent, not from the active scene.
    go->transform.Attach(parent, parent->ChildCount());
    go->sceneHandle = parent->GetGameObject().SceneHandle();
    go->activeInHierarchy = parent->GetGameObject().ActiveInHierarchy();
  }
  return go;
}

void World::RegisterComponent(Component* component) {
  component->instanceId = nextInstanceId++;
  component->worldSlot = componentSlots.size();
  componentSlots.push_back(component);
  updateList.push_back(component);
  lateUpdateList.push_back(component);
  // A missing list needs no entry: TypeListOf builds it from the slots on first request. `matches`
  // is a dynamic_cast, so the component must be fully constructed before it is registered.
  for (auto& list : typeLists) {
    if (list && list->matches(component)) list->items.push_back(component);
  }
}

// Keys are shared by all worlds in the process, so one world's `typeLists` can have empty places
// for types it was never asked about.
size_t World::NextTypeKey() {
  static size_t next = 0;
  return next++;
}

const std::vector<Component*>& World::TypeListOf(size_t key,
                                                 bool (*matches)(const Component*)) const {
  if (key >= typeLists.size()) typeLists.resize(key + 1);
  // Each list sits behind its own pointer, so a visitor that asks for a new type may resize
  // `typeLists` without moving the list being visited.
  std::unique_ptr<TypeList>& list = typeLists[key];
  if (!list) {
    list = std::make_unique<TypeList>();
    list->matches = matches;
    for (Component* c : componentSlots) {
      // While a component's OnDestroy runs it is marked destroyed but still has its slot, hence
      // both checks.
      if (c && !c->destroyed && matches(c)) list->items.push_back(c);
    }
  }
  return list->items;
}

void World::CreateComponent(Component* c) {
  if (loadDepth > 0) {
    pendingCreate.push_back(c);
    return;
  }
  // In an inactive object the component stays uncreated; ActivationChanged creates it when the
  // object first becomes active.
  if (!c->owner->ActiveInHierarchy() || c->created || c->destroyed) return;
  // Set before the call, so that an OnCreate which toggles its object's activity is not entered
  // twice. OnCreate may also destroy or disable the component, so both are checked again below.
  c->created = true;
  c->OnCreate();
  if (!c->destroyed && c->IsActiveAndEnabled()) CallEnable(c);
}

void World::BeginLoad() {
  ++loadDepth;
}

void World::EndLoad() {
  // With nested loads the depth goes from 2 to 1 and returns; only the step from 1 to 0 goes on.
  // An EndLoad without a load does nothing.
  if (loadDepth == 0 || --loadDepth > 0) return;
  std::vector<Component*> batch;
  // Taken out first because callbacks may start another load and refill `pendingCreate` while this
  // batch is walked.
  batch.swap(pendingCreate);
  for (Component* c : batch) {
    if (c->destroyed || c->created || !c->owner->ActiveInHierarchy()) continue;
    c->created = true;
    c->OnCreate();
    // Creation and enabling go component by component: the first one's OnEnable runs before the
    // second one's OnCreate.
    if (!c->destroyed && c->IsActiveAndEnabled()) CallEnable(c);
  }
}

// `enableCalled` pairs the two callbacks: no second OnEnable without an OnDisable between, and no
// OnDisable for a component that was never enabled. Both methods change it before calling out, so
// a nested request ends at the check.
void World::CallEnable(Component* c) {
  if (c->enableCalled) return;
  c->enableCalled = true;
  c->OnEnable();
}

void World::CallDisable(Component* c) {
  if (!c->enableCalled) return;
  c->enableCalled = false;
  c->OnDisable();
}

void World::ActivationChanged(GameObject& object, bool nowActive) {
  // A callback may add components to this object or change other objects' activation:
  // visit the components present now, from a stack slice of reused storage.
  const size_t begin = activationScratch.size();
  for (auto& c : object.components) activationScratch.push_back(c.get());
  const size_t end = activationScratch.size();
  for (size_t i = begin; i < end; ++i) {
    // Read by index each time, since a nested activation pushes onto the same vector and may
    // reallocate it.
    Component* c = activationScratch[i];
    if (c->destroyed) continue;
    if (nowActive) {
      // No creation or enabling during a load; queued components get theirs in EndLoad.
      if (loadDepth > 0) continue;
      if (!c->created) {
        c->created = true;
        c->OnCreate();
      }
      if (!c->destroyed && c->IsActiveAndEnabled()) CallEnable(c);
    } else {
      routines.StopAll(c);
      CallDisable(c);
    }
  }
  // Cuts off only this call's slice: a nested call that began at 3 and added 2 entries leaves the
  // outer 3 in place.
  activationScratch.resize(begin);
}

void World::EnabledChanged(Component& c) {
  // Before creation or in an inactive object the flag alone changes; it is looked at again through
  // IsActiveAndEnabled on creation or activation.
  if (c.destroyed || !c.created || !c.owner->ActiveInHierarchy()) return;
  if (c.enabled) {
    CallEnable(&c);
  } else {
    CallDisable(&c);
  }
}

void World::Destroy(GameObject* object) {
  if (!object || object->pendingDestroy || !IsAlive(object->GetAliveToken())) return;
  // Keeps the object from being queued twice and hides it from RootObjects at once, although its
  // components go on running until the flush.
  object->pendingDestroy = true;
  destroyQueue.push_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->pendingDestroy || component->destroyed) return;
  component->pendingDestroy = true;
  componentDestroyQueue.push_back(component);
}

void World::CollectObjects(GameObject* object, std::vector<GameObject*>& out) {
  // Parents go before their children, which gives DestroyObjectNow its top-down order.
  out.push_back(object);
  for (Transform* child : object->transform.Children())
    CollectObjects(&child->GetGameObject(), out);
}

void World::DestroyImmediate(GameObject* object) {
  if (!object || !IsAlive(object->GetAliveToken())) return;
  DestroyObjectNow(object);
}

void World::DestroyImmediate(Component* component) {
  if (!component || component->destroyed) return;
  DestroyComponentNow(component);
}

void World::DestroyObjectNow(GameObject* object) {
  // A slice of reused storage: an OnDestroy may destroy other objects at once.
  const size_t begin = subtreeScratch.size();
  CollectObjects(object, subtreeScratch);
  const size_t end = subtreeScratch.size();
  // Disable top-down, then destroy top-down: every OnDestroy still sees its parents.
  for (size_t i = begin; i < end; ++i) {
    GameObject* go = subtreeScratch[i];
    for (auto& c : go->components) {
      if (!c->destroyed) {
        routines.StopEverything(c.get());
        CallDisable(c.get());
      }
    }
  }
  for (size_t i = begin; i < end; ++i) {
    GameObject* go = subtreeScratch[i];
    for (auto& c : go->components) {
      if (c->destroyed) continue;
      const bool wasCreated = c->created;
      // Set before OnDestroy, so a callback that destroys this component again returns early. A
      // component that was never created gets no OnDestroy.
      c->destroyed = true;
      if (wasCreated) c->OnDestroy();
      // Once more, as OnDestroy may have started new routines.
      routines.StopEverything(c.get());
      // Emptied, not erased: other components' `worldSlot` values and the index of the OnStart
      // loop in Step must stay right until FlushDestroyed compacts the slots.
      componentSlots[c->worldSlot] = nullptr;
      componentsDestroyed = true;
      c->MarkDead();
    }
  }
  // Only the top object leaves its parent; the objects below it go along with it.
  object->transform.Detach();
  for (size_t i = begin; i < end; ++i) {
    GameObject* go = subtreeScratch[i];
    go->pendingDestroy = true;
    go->MarkDead();
    RemoveObjectStorage(go);
  }
  subtreeScratch.resize(begin);
}

void World::RemoveObjectStorage(GameObject* object) {
  const size_t slot = object->objectSlot;
  // An OnDestroy may have destroyed this same object in a nested call. Its old slot then holds
  // another object or lies past the end, and there is nothing left to move.
  if (slot >= objects.size() || objects[slot].get() != object) return;
  graveyard.push_back(std::move(objects[slot]));
  // The last object fills the gap: removing slot 1 of 5 moves the object from 4 to 1. If the
  // removed object was itself the last, that pointer is already empty and must not be followed.
  if (slot + 1 != objects.size()) {
    objects[slot] = std::move(objects.back());
    objects[slot]->objectSlot = slot;
  }
  objects.pop_back();
}

void World::DestroyComponentNow(Component* c) {
  routines.StopEverything(c);
  CallDisable(c);
  const bool wasCreated = c->created;
  c->destroyed = true;
  if (wasCreated) c->OnDestroy();
  routines.StopEverything(c);
  componentSlots[c->worldSlot] = nullptr;
  componentsDestroyed = true;
  c->MarkDead();
  auto& list = c->owner->components;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it != list.end()) {
    // The component may be destroying itself from its own method, and the update and type lists
    // still point at it, so its memory has to outlast this call.
    componentGraveyard.push_back(std::move(*it));
    list.erase(it);
  }
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Starts from the root even when given a child, because UnloadAllScenes judges a whole tree by
  // its root's scene.
  Transform* root = object->transform.Root();
  std::vector<GameObject*> subtree;
  CollectObjects(&root->GetGameObject(), subtree);
  for (GameObject* go : subtree) go->sceneHandle = PERSISTENT_SCENE;
}

GameObject* World::Find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  // "/Row/Tallo" gives head "Row" and rest "Tallo". Several roots may share a name; when the rest
  // is not found under one, the next is tried.
  const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  for (GameObject* root : RootObjects()) {
    if (root->Name() != head) continue;
    if (rest.empty()) return root;
    if (Transform* t = root->transform.Find(rest)) return &t->GetGameObject();
  }
  return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> roots;
  for (auto& o : objects) {
    if (!o->transform.Parent() && !o->pendingDestroy) roots.push_back(o.get());
  }
  // Removal by swapping mixes up `objects`; instance ids only grow, so sorting by them restores
  // creation order.
  std::sort(roots.begin(), roots.end(),
            [](GameObject* a, GameObject* b) { return a->InstanceId() < b->InstanceId(); });
  return roots;
}

std::vector<GameObject*> World::RootObjects(int sceneHandle) const {
  std::vector<GameObject*> roots;
  for (GameObject* r : RootObjects()) {
    if (r->SceneHandle() == sceneHandle) roots.push_back(r);
  }
  return roots;
}

int World::CreateScene(std::string name, std::string path, int buildIndex) {
  const int handle = nextSceneHandle++;
  scenes.push_back({handle, std::move(name), std::move(path), buildIndex});
  return handle;
}

// Points into `scenes`, so it must not be kept across CreateScene or UnloadAllScenes. Null when
// the active handle is not listed, which can be so after an unload, as that leaves `activeScene`
// unchanged.
const SceneInfo* World::ActiveScene() const {
  for (auto& s : scenes) {
    if (s.handle == activeScene) return &s;
  }
  return nullptr;
}

void World::SetActiveScene(int handle) {
  activeScene = handle;
}

void World::UnloadAllScenes() {
  std::vector<GameObject*> roots = RootObjects();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    if ((*it)->SceneHandle() != PERSISTENT_SCENE) DestroyImmediate(*it);
  }
  scenes.erase(std::remove_if(scenes.begin(), scenes.end(),
                              [](const SceneInfo& s) { return s.handle != PERSISTENT_SCENE; }),
               scenes.end());
}

void World::Step(float dt) {
  clock.Advance(dt);
  // `frameCount` goes up only at the end of Step, so the routines are given the number of the
  // frame in progress: 1 while the counter is still 0.
  routines.SetClock(clock.time, clock.unscaledTime, clock.frameCount + 1);
  RunHooks(HookStage::FrameStart);

  // First frames: components added by another OnStart in this loop start too.
  for (size_t i = 0; i < componentSlots.size(); ++i) {
    Component* c = componentSlots[i];
    // A component that is inactive or disabled is passed over without being marked, and starts in
    // the first frame that finds it enabled.
    if (!c || c->started || !c->created || !c->IsActiveAndEnabled()) continue;
    c->started = true;
    c->OnStart();
  }
  RunUpdates(updateList, &Component::updates, &Component::OnUpdate);
  routines.Step(clock.time, clock.unscaledTime, clock.frameCount + 1);
  RunHooks(HookStage::AfterUpdate);
  RunUpdates(lateUpdateList, &Component::lateUpdates, &Component::OnLateUpdate);
  RunHooks(HookStage::FrameEnd);
  // Flushed before the queued calls, so that they find a world without the objects destroyed this
  // frame; the second flush clears what those calls destroyed themselves.
  FlushDestroyed();
  // Calls queued meanwhile wait for the next frame; both lists keep their storage.
  runningEndOfFrame.swap(endOfFrame);
  for (auto& hook : runningEndOfFrame) hook();
  runningEndOfFrame.clear();
  FlushDestroyed();
  ++clock.frameCount;
}

void World::RunUpdates(std::vector<Component*>& list, bool Component::*wanted,
                       void (Component::*call)()) {
  // Components added meanwhile land past `count` and wait for the next frame.
  const size_t count = list.size();
  bool dropped = false;
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (c->destroyed || !c->started || !c->IsActiveAndEnabled()) continue;
    (c->*call)();
    // Checked after the call, which may have cleared the flag. Such a component leaves this list
    // for good, since only registration adds to it.
    if (!(c->*wanted)) dropped = true;
  }
  // Only after the loop: the list stays put while callbacks run.
  if (dropped) std::erase_if(list, [wanted](const Component* c) { return !(c->*wanted); });
}

void World::FlushDestroyed() {
  // Destroying may queue more (OnDestroy of one object destroying another).
  while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
    // Swapped with reused lists, so that queueing keeps its storage between frames.
    flushComponents.swap(componentDestroyQueue);
    for (Component* c : flushComponents) {
      // It may have been destroyed since it was queued. Reading it is still possible because the
      // graveyards are emptied only at the end of this method.
      if (!c->destroyed) DestroyComponentNow(c);
    }
    flushComponents.clear();
    flushObjects.swap(destroyQueue);
    for (GameObject* go : flushObjects) {
      // With a parent and its child both queued, the parent's destruction takes the child along,
      // and the child's own entry is skipped here.
      if (IsAlive(go->GetAliveToken())) DestroyObjectNow(go);
    }
    flushObjects.clear();
  }
  if (componentsDestroyed) {
    // Before the graveyard goes: the type lists still point at the destroyed components.
    componentsDestroyed = false;
    std::erase(componentSlots, nullptr);
    // Slots [A, null, C] become [A, C], so C's index changes from 2 to 1; a stale index would make
    // a later destruction empty the wrong slot.
    for (size_t i = 0; i < componentSlots.size(); ++i) componentSlots[i]->worldSlot = i;
    auto dead = [](const Component* c) { return c->destroyed; };
    std::erase_if(updateList, dead);
    std::erase_if(lateUpdateList, dead);
    for (auto& list : typeLists) {
      if (list) std::erase_if(list->items, dead);
    }
  }
  componentGraveyard.clear();
  graveyard.clear();
}

}  // namespace engine
