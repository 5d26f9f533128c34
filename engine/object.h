#pragma once
// Scene objects, their transforms and their components.
//
// Conventions: y is up, x is right, cameras look along +z (a left-handed world).
// Rotations are quaternions; Euler angles are degrees applied about z, then x, then y.
//
// Component lifecycle, in order:
//   OnCreate    once, when the component first exists in an active object
//   OnEnable    each time it becomes enabled and active in the hierarchy
//   OnStart     once, on its first frame, before its first OnUpdate
//   OnUpdate    every frame
//   OnLateUpdate every frame, after all OnUpdate calls and routines
//   OnDisable   each time it stops being enabled and active in the hierarchy
//   OnDestroy   once, when destroyed (only if OnCreate ran)

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/alive.h"
#include "engine/ref.h"

namespace engine {

class Component;
class FieldIO;
class GameObject;
class World;
class RoutineScheduler;
class Services;
struct RoutineHandle;
class Routine;

// Base of everything with a lifetime that weak references can watch.
class Object {
 public:
  Object() : alive(std::make_shared<Alive>()) {}
  virtual ~Object() { alive->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const AliveToken& GetAliveToken() const { return alive; }
  uint64_t InstanceId() const { return instanceId; }

 protected:
  void MarkDead() { alive->alive = false; }

 private:
  friend class World;
  friend class GameObject;
  AliveToken alive;
  uint64_t instanceId = 0;
};

class Transform {
 public:
  explicit Transform(GameObject& object) : owner(&object) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& GetGameObject() const { return *owner; }
  const AliveToken& GetAliveToken() const;

  // Hierarchy.
  Transform* Parent() const { return parent; }
  // Moves this transform under `newParent` (nullptr: a root of its scene). With
  // worldPositionStays the world position, rotation and (approximately) scale are kept.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  size_t ChildCount() const { return children.size(); }
  Transform* GetChild(size_t index) const;
  const std::vector<Transform*>& Children() const { return children; }
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  // Finds a descendant by a relative path such as "Root/Cube Holder" (direct
  // children first, one name per path segment). Inactive children are found too.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  Transform* Root();
  // "Parent/Child/Grandchild" from the root of the scene.
  std::string Path() const;

  // Local space. A value that is not finite (or a rotation of zero length) is refused
  // with a warning (the first time for this transform) and the old value is kept.
  const glm::vec3& LocalPosition() const { return localPosition; }
  const glm::quat& LocalRotation() const { return localRotation; }
  const glm::vec3& LocalScale() const { return localScale; }
  void SetLocalPosition(const glm::vec3& value);
  void SetLocalRotation(const glm::quat& value);
  void SetLocalScale(const glm::vec3& value);
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World space.
  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 LossyScale() const;
  glm::vec3 EulerAngles() const;
  void SetPosition(const glm::vec3& value);
  void SetRotation(const glm::quat& value);
  void SetEulerAngles(const glm::vec3& degrees);

  const glm::mat4& LocalToWorld() const;
  glm::mat4 WorldToLocal() const;
  glm::vec3 TransformPoint(const glm::vec3& point) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
  glm::vec3 TransformDirection(const glm::vec3& direction) const;
  glm::vec3 Right() const { return TransformDirection({1, 0, 0}); }
  glm::vec3 Up() const { return TransformDirection({0, 1, 0}); }
  glm::vec3 Forward() const { return TransformDirection({0, 0, 1}); }
  void Translate(const glm::vec3& delta) { SetLocalPosition(localPosition + delta); }
  // Rotates about the local axes by Euler degrees.
  void Rotate(const glm::vec3& degrees);

  // Counts changes to the world matrix, so that caches (bounds, renderers) can tell
  // when to recompute.
  uint64_t Version() const { return version; }

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  // False (with one warning for this transform) when a new value is not finite.
  bool Accepts(bool finite, const char* operation);
  void Detach();
  void Attach(Transform* newParent, size_t index);

  GameObject* owner;
  Transform* parent = nullptr;
  std::vector<Transform*> children;
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};
  mutable glm::mat4 localToWorld{1.0f};
  mutable bool dirty = true;
  uint64_t version = 0;
  bool warnedNotFinite = false;
};

glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  const std::string& Tag() const { return tag; }
  void SetTag(std::string value) { tag = std::move(value); }
  int Layer() const { return layer; }
  void SetLayer(int value) { layer = value; }

  bool ActiveSelf() const { return activeSelf; }
  bool ActiveInHierarchy() const { return activeInHierarchy; }
  void SetActive(bool value);

  Transform& GetTransform() { return transform; }
  const Transform& GetTransform() const { return transform; }
  World& GetWorld() const { return *world; }
  // The scene the object belongs to (0 is the scene that survives scene loads).
  int SceneHandle() const { return sceneHandle; }
  bool IsPendingDestroy() const { return pendingDestroy; }

  // Adds a component. In an active object it is created (OnCreate, OnEnable) at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !IsComponentDead(c.get())) return typed;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> result;
    for (auto& c : components) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !IsComponentDead(c.get())) {
        result.push_back(typed);
      }
    }
    return result;
  }
  // Searches this object, then its descendants depth first. Inactive objects are
  // skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (auto* child : transform.Children()) {
      if (T* found = child->GetGameObject().template GetComponentInChildren<T>(includeInactive)) {
        return found;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> result;
    ForEachComponentInChildren<T>(includeInactive, [&](T* c) { result.push_back(c); });
    return result;
  }
  // Calls fn with each component GetComponentsInChildren would list, in the same order,
  // without building the list. fn must not add, remove or reparent objects.
  template <class T, class F>
  void ForEachComponentInChildren(bool includeInactive, F&& fn) const {
    if (!includeInactive && !activeInHierarchy) return;
    for (auto& c : components) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !IsComponentDead(c.get())) fn(typed);
    }
    for (auto* child : transform.Children()) {
      child->GetGameObject().template ForEachComponentInChildren<T>(includeInactive, fn);
    }
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->Parent()) {
      if (auto* c = t->GetGameObject().GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  static bool IsComponentDead(const Component* c);
  void UpdateActiveInHierarchy(bool parentActive);

  World* world;
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool activeSelf = true;
  bool activeInHierarchy = true;
  bool pendingDestroy = false;
  int sceneHandle = 0;
  size_t objectSlot = 0;  // index in the world's object list
  Transform transform;
  std::vector<std::unique_ptr<Component>> components;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& GetGameObject() const { return *owner; }
  Transform& GetTransform() const { return owner->GetTransform(); }
  World& GetWorld() const { return owner->GetWorld(); }
  // The services of the run the component's world belongs to.
  Services& GetServices() const;
  const std::string& Name() const { return owner->Name(); }

  bool Enabled() const { return enabled; }
  void SetEnabled(bool value);
  bool IsActiveAndEnabled() const { return enabled && owner->ActiveInHierarchy(); }
  bool IsCreated() const { return created; }
  bool IsPendingDestroy() const { return pendingDestroy; }
  // Destroyed already (it may still be in memory until the end of the frame).
  bool IsDestroyed() const { return destroyed; }

  // The type name used in scene files (from the component registry).
  std::string_view TypeName() const;

  // Fields set in scene and prefab files, declared once for loading and dumping.
  virtual void Fields(FieldIO& io);
  // Run-time state worth seeing in a dump (written only).
  virtual void State(FieldIO& io);

  // Routines owned by this component; they stop when it is disabled or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  // A delayed call on this component: runs after `seconds` of scaled time unless
  // cancelled or the component is destroyed first.
  void Invoke(float seconds, std::function<void()> call);
  void CancelInvokes();

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  // The empty defaults tell the world that this class does not update, so it stops
  // calling them. An override should not call them.
  virtual void OnUpdate() { updates = false; }
  virtual void OnLateUpdate() { lateUpdates = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner = nullptr;
  bool enabled = true;
  bool created = false;
  bool started = false;
  bool enableCalled = false;  // OnEnable ran without a matching OnDisable
  bool pendingDestroy = false;
  bool destroyed = false;
  bool updates = true;      // cleared by the empty OnUpdate
  bool lateUpdates = true;  // cleared by the empty OnLateUpdate
  size_t worldSlot = 0;
};

}  // namespace engine
