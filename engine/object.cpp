/*
 * Stores each object's local position, rotation and scale, and derives world values from them
 * through the parent chain. The local setters check a value, store it and mark the subtree dirty;
 * the world matrix is rebuilt at the next read and cached. Reparenting and SetActive both end in
 * one recursive walk that updates the active state and tells the world of each change. Components
 * hand routines, delayed calls and enabling on to the world, which they reach through their owner.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

// ---- Euler angles -------------------------------------------------------------

glm::quat EulerToQuat(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first, which gives the z, x, y order. QuatToEuler reads its matrix
  // entries on the same assumption, so change both together.
  return qy * qx * qz;
}

// Inverts EulerToQuat by reading the angles off the matrix Ry * Rx * Rz, whose row 1 is (cos x sin
// z, cos x cos z, -sin x). Angles come back in [0, 360), so -10 reads as 350.
glm::vec3 QuatToEuler(const glm::quat& rotation) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  auto at = [&](int row, int col) { return m[col][row]; };
  const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y;
  float z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // With x near 90 or -90 degrees, cos x is near 0 and the atan2 arguments above vanish. Y and z
    // then turn about the same axis, so y takes the whole turn: (90, 30, 10) comes back as about
    // (90, 20, 0).
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    if (deg[i] < 0.0f) deg[i] += 360.0f;
    // A tiny negative angle such as -0.0001 has just become 359.9999; it is rounding noise around
    // 0 and reads as 0.
    if (deg[i] >= 359.9995f) deg[i] = 0.0f;
  }
  return deg;
}

// ---- Transform ----------------------------------------------------------------

namespace {
bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

const AliveToken& Transform::GetAliveToken() const {
  return owner->GetAliveToken();
}

void Transform::MarkDirty() {
  ++version;
  if (dirty) {
    // Descendants of a dirty transform are dirty already, but their versions still
    // have to move on so caches notice.
    for (Transform* child : children) child->MarkDirty();
    return;
  }
  dirty = true;
  for (Transform* child : children) child->MarkDirty();
}

// Recomputes through the parents first, so a transform made clean has clean ancestors; MarkDirty
// relies on this. The result refers to the cache, so copy it to keep a value.
const glm::mat4& Transform::LocalToWorld() const {
  if (dirty) {
    // Translation x rotation x scale, written out: the rotation's columns scaled, the
    // position last (the same values as multiplying the three matrices).
    const glm::mat3 rotation = glm::mat3_cast(localRotation);
    glm::mat4 local(1.0f);
    for (int i = 0; i < 3; ++i) local[i] = glm::vec4(rotation[i] * localScale[i], 0.0f);
    local[3] = glm::vec4(localPosition, 1.0f);
    localToWorld = parent ? parent->LocalToWorld() * local : local;
    dirty = false;
  }
  return localToWorld;
}

glm::mat4 Transform::WorldToLocal() const {
  return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
  return glm::vec3(LocalToWorld() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
  return glm::vec3(WorldToLocal() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const {
  return Rotation() * direction;
}

bool Transform::Accepts(bool finite, const char* operation) {
  if (finite) return true;
  // One line per transform: a fault that repeats every frame must not flood the log.
  if (!warnedNotFinite) {
    warnedNotFinite = true;
    Log::Warning(std::string("[Transform] ") + operation +
                 ": the value is not finite; the old value is kept. Detail=" + Path());
  }
  return false;
}

void Transform::SetLocalPosition(const glm::vec3& value) {
  if (!Accepts(IsFinite(value), "SetLocalPosition")) return;
  // The same value again leaves the subtree's cached matrices as they are.
  if (value == localPosition) return;
  localPosition = value;
  MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& value) {
  // A NaN or infinite component makes the length non-finite, so this one test covers all four.
  // Dividing by the length keeps localRotation a unit quaternion, which LocalToWorld and Rotation
  // rely on.
  const float length = glm::length(value);
  if (!Accepts(std::isfinite(length) && length > 1e-12f, "SetLocalRotation")) return;
  const glm::quat unit = value / length;
  if (unit == localRotation) return;
  localRotation = unit;
  MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& value) {
  if (!Accepts(IsFinite(value), "SetLocalScale")) return;
  if (value == localScale) return;
  localScale = value;
  MarkDirty();
}

glm::vec3 Transform::LocalEulerAngles() const {
  return QuatToEuler(localRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  SetLocalRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::Position() const {
  return glm::vec3(LocalToWorld()[3]);
}

glm::quat Transform::Rotation() const {
  return parent ? parent->Rotation() * localRotation : localRotation;
}

// Multiplies per axis and ignores rotation, so for a rotated child of an unevenly scaled parent
// the result is only an approximation.
glm::vec3 Transform::LossyScale() const {
  return parent ? parent->LossyScale() * localScale : localScale;
}

glm::vec3 Transform::EulerAngles() const {
  return QuatToEuler(Rotation());
}

void Transform::SetPosition(const glm::vec3& value) {
  SetLocalPosition(parent ? parent->InverseTransformPoint(value) : value);
}

void Transform::SetRotation(const glm::quat& value) {
  SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * value : value);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
  SetRotation(EulerToQuat(degrees));
}

void Transform::Rotate(const glm::vec3& degrees) {
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  SetLocalRotation(localRotation * EulerToQuat(degrees));
}

Transform* Transform::GetChild(size_t index) const {
  return index < children.size() ? children[index] : nullptr;
}

// Sibling order does not affect matrices, so nothing is marked dirty. The index applies after this
// transform is taken out: in [a, b, c], moving a to 1 gives [b, a, c], and SetAsLastSibling's 3 is
// clamped to 2, the end.
void Transform::SetSiblingIndex(int index) {
  if (!parent) return;
  auto& list = parent->children;
  list.erase(std::find(list.begin(), list.end(), this));
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent) SetSiblingIndex(static_cast<int>(parent->children.size()));
}

void Transform::Detach() {
  if (!parent) return;
  auto& list = parent->children;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  parent = nullptr;
}

void Transform::Attach(Transform* newParent, size_t index) {
  parent = newParent;
  if (parent) {
    index = std::min(index, parent->children.size());
    parent->children.insert(parent->children.begin() + static_cast<long>(index), this);
  }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent) return;
  // A transform cannot become a child of itself or of its own descendant.
  for (Transform* p = newParent; p; p = p->parent) {
    if (p == this) return;
  }
  // World values must be read before Detach, which changes the chain they are computed from.
  const glm::vec3 worldPosition = Position();
  const glm::quat worldRotation = Rotation();
  const glm::vec3 worldScale = LossyScale();
  Detach();
  Attach(newParent, newParent ? newParent->children.size() : 0);
  if (newParent) owner->sceneHandle = newParent->owner->sceneHandle;
  if (worldPositionStays) {
    const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
    glm::vec3 scale = worldScale;
    for (int i = 0; i < 3; ++i) {
      // World scale 2 under a parent of scale 4 becomes local 0.5. Where the parent is almost flat
      // the division is skipped and the world scale is used as the local one.
      if (std::abs(parentScale[i]) > 1e-6f) scale[i] = worldScale[i] / parentScale[i];
    }
    if (IsFinite(scale)) localScale = scale;
    // Needed although the setters below also mark changes: they return early when the local value
    // happens to be equal, while the parent or scale has changed.
    MarkDirty();
    SetRotation(worldRotation);
    SetPosition(worldPosition);
  } else {
    MarkDirty();
  }
  // Comes last, so that activation callbacks see the finished hierarchy and pose.
  const bool parentActive = !parent || parent->owner->ActiveInHierarchy();
  owner->UpdateActiveInHierarchy(parentActive);
}

// Tries each child with a matching name in turn, so with two children A, of which only the second
// holds B, "A/B" still finds it. An empty path gives this transform, and a trailing slash is
// ignored.
Transform* Transform::Find(std::string_view path) const {
  if (path.empty()) return const_cast<Transform*>(this);
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  for (Transform* child : children) {
    if (child->owner->Name() != head) continue;
    if (rest.empty()) return child;
    if (Transform* found = child->Find(rest)) return found;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* p = this; p; p = p->parent) {
    if (p == other) return true;
  }
  return false;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent) t = t->parent;
  return t;
}

std::string Transform::Path() const {
  std::string path = owner->Name();
  for (const Transform* p = parent; p; p = p->parent) path = p->owner->Name() + "/" + path;
  return path;
}

// ---- GameObject ---------------------------------------------------------------

GameObject::GameObject(World& w, std::string n) : world(&w), name(std::move(n)), transform(*this) {}

// The components are destroyed after this body but before Object's destructor runs, so the mark is
// set here for weak references to see the object as dead by then.
GameObject::~GameObject() {
  MarkDead();
}

bool GameObject::IsComponentDead(const Component* c) {
  return c->destroyed;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* c = component.get();
  // The owner and the list entry are set before the world is told, so code run by CreateComponent
  // can already use the owner and find the component through GetComponent.
  c->owner = this;
  components.push_back(std::move(component));
  world->RegisterComponent(c);
  world->CreateComponent(c);
  return c;
}

void GameObject::SetActive(bool value) {
  if (activeSelf == value) return;
  activeSelf = value;
  const bool parentActive =
      !transform.Parent() || transform.Parent()->GetGameObject().ActiveInHierarchy();
  UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf;
  // An unchanged state ends the walk here, so a child switched off by itself shields its whole
  // subtree and gets no second notice.
  if (now == activeInHierarchy) return;
  activeInHierarchy = now;
  world->ActivationChanged(*this, now);
  // Callbacks may reparent children: visit the children present now, from a stack slice
  // of reused storage (the calls for grandchildren use the storage past this slice).
  static thread_local std::vector<Transform*> kids;
  const size_t begin = kids.size();
  kids.insert(kids.end(), transform.Children().begin(), transform.Children().end());
  const size_t end = kids.size();
  // Indexed, not iterated, because nested calls can grow and reallocate the vector.
  for (size_t i = begin; i < end; ++i) kids[i]->GetGameObject().UpdateActiveInHierarchy(now);
  kids.resize(begin);
}

// ---- Component ----------------------------------------------------------------

Component::~Component() {
  MarkDead();
}

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  if (owner) owner->GetWorld().EnabledChanged(*this);
}

Services& Component::GetServices() const {
  return GetWorld().Services();
}

std::string_view Component::TypeName() const {
  return ComponentRegistry::NameOf(*this);
}

void Component::Fields(FieldIO&) {}
void Component::State(FieldIO&) {}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (destroyed || !owner || !owner->ActiveInHierarchy()) {
    // Like a routine started on an inactive object: it never runs.
    return {};
  }
  return GetWorld().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
  GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
  GetWorld().Routines().StopAll(this);
}

namespace {
// Both parameters are taken by value so that the coroutine's frame owns them; references would
// dangle once Invoke has returned.
Routine DelayedCall(float seconds, std::function<void()> call) {
  co_await WaitForSeconds{seconds};
  call();
}
}  // namespace

void Component::Invoke(float seconds, std::function<void()> call) {
  if (destroyed || !owner) return;
  GetWorld().Routines().Start(DelayedCall(seconds, std::move(call)), this, true);
}

void Component::CancelInvokes() {
  GetWorld().Routines().StopDelayedCalls(this);
}

}  // namespace engine
