#pragma once
// Multicast events: a list of handlers called in the order they were added.
//
//   Event<int, int> Event_Count;
//   Event_Count.Add(this, &Manager::OnItemCounted);     // removable by identity
//   Event_Count.Remove(this, &Manager::OnItemCounted);  // only to stop listening early
//   Event_Count.Add(this, [](int, int) {});             // keyed by a token
//   EventHandle h = Event_Count.Add([](int, int) {});   // keyed by a handle
//   Event_Count.Raise(3, 1);
//
// Handlers may add and remove handlers (themselves too) while the event is raised:
// a handler removed before its turn is not called, and handlers added during a
// raise are first called by the next raise. A handler may even destroy the event's
// owner: the raise then stops at once.
//
// A member function of an engine object (a component) holds the object's liveness
// token: once the object is destroyed its handlers are never called again and are
// dropped, so a subscriber need not unsubscribe when it goes.

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <type_traits>
#include <utility>

#include "engine/alive.h"

namespace engine {

// An engine object: it carries a token that reads as dead once it is destroyed.
template <class T>
concept HasAliveToken = requires(const T* t) {
  { t->GetAliveToken() } -> std::convertible_to<const AliveToken&>;
};

// Returned by Event::Add(fn) to remove exactly that handler later.
struct EventHandle {
  uint64_t Value = 0;
  bool Valid() const { return Value != 0; }
  friend bool operator==(EventHandle, EventHandle) = default;
};

template <class... Args>
class Event {
 public:
  Event() = default;
  ~Event() { MarkGone(); }
  // Subscriptions belong to the objects that made them, so events are not copied.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  Event(Event&& other) noexcept
      : handlers(std::move(other.handlers)), nextHandle(other.nextHandle) {
    other.MarkGone();
    other.handlers.clear();
  }
  Event& operator=(Event&& other) noexcept {
    if (this != &other) {
      MarkGone();
      handlers = std::move(other.handlers);
      nextHandle = other.nextHandle;
      other.MarkGone();
      other.handlers.clear();
    }
    return *this;
  }

  // A member function of obj; the pair (obj, method) is the handler's identity.
  template <class T, class Method>
  requires std::is_member_function_pointer_v<Method>
  void Add(T* obj, Method method) {
    AliveToken owner;
    if constexpr (HasAliveToken<T>) owner = obj->GetAliveToken();
    Push(
        MemberKey(obj, method), [obj, method](Args... args) { (obj->*method)(args...); },
        std::move(owner));
  }
  template <class T, class Method>
  requires std::is_member_function_pointer_v<Method>
  bool Remove(T* obj, Method method) { return RemoveMatching(MemberKey(obj, method)); }
  template <class T, class Method>
  requires std::is_member_function_pointer_v<Method>
  bool Contains(T* obj, Method method) const { return Find(MemberKey(obj, method)); }
  // Adds only if (obj, method) is not subscribed yet; returns whether it was added.
  template <class T, class Method>
  requires std::is_member_function_pointer_v<Method>
  bool AddUnique(T* obj, Method method) {
    if (Contains(obj, method)) return false;
    Add(obj, method);
    return true;
  }

  // A function keyed by token (usually the subscriber's this); Remove(token)
  // removes every function added with that token.
  void Add(const void* token, std::function<void(Args...)> fn) {
    Push(TokenKey(token), std::move(fn));
  }
  bool Remove(const void* token) { return RemoveMatching(TokenKey(token)); }
  bool Contains(const void* token) const { return Find(TokenKey(token)); }
  bool AddUnique(const void* token, std::function<void(Args...)> fn) {
    if (Contains(token)) return false;
    Add(token, std::move(fn));
    return true;
  }

  // A function keyed by the returned handle.
  EventHandle Add(std::function<void(Args...)> fn) {
    const EventHandle handle{++nextHandle};
    Push(HandleKey(handle), std::move(fn));
    return handle;
  }
  bool Remove(EventHandle handle) { return handle.Valid() && RemoveMatching(HandleKey(handle)); }
  bool Contains(EventHandle handle) const { return handle.Valid() && Find(HandleKey(handle)); }

  // Calls every handler present when the raise starts and not removed before its
  // turn. Without handlers it does nothing.
  void Raise(Args... args) {
    if (handlers.empty()) return;
    bool gone = false;
    bool* outerGone = goneFlag;
    goneFlag = &gone;
    ++raising;
    const size_t count = handlers.size();
    // A list keeps each handler in place while handlers are added behind it, and an
    // event without handlers holds no memory (there are thousands of them in a scene).
    auto next = handlers.begin();
    for (size_t i = 0; i < count; ++i) {
      Handler& handler = *next++;
      if (handler.Gone()) {
        handler.removed = true;
        continue;
      }
      handler.fn(args...);
      if (gone) {
        // This event no longer exists; tell any raise further out and touch nothing.
        if (outerGone) *outerGone = true;
        return;
      }
    }
    --raising;
    goneFlag = outerGone;
    Compact();
  }

  bool HasSubscribers() const { return Count() > 0; }
  size_t Count() const {
    size_t count = 0;
    for (const Handler& handler : handlers) count += handler.Gone() ? 0 : 1;
    return count;
  }
  void Clear() {
    for (Handler& handler : handlers) handler.removed = true;
    Compact();
  }

 private:
  // Member function pointers differ in size across compilers and classes; this
  // holds any common one byte for byte.
  using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

  struct Key {
    const void* object = nullptr;
    const void* methodType = nullptr;  // one address per member pointer type; null for tokens
    MethodBytes method{};
    uint64_t handle = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  struct Handler {
    Key key;
    std::function<void(Args...)> fn;
    AliveToken owner;  // empty unless the subscriber is an engine object
    bool removed = false;
    bool Gone() const { return removed || (owner && !owner->alive); }
  };

  template <class Method>
  static const void* MethodTypeTag() {
    static const char TAG = 0;
    return &TAG;
  }

  template <class T, class Method>
  static Key MemberKey(T* obj, Method method) {
    static_assert(sizeof(Method) <= sizeof(MethodBytes), "unusual member function pointer");
    Key key;
    key.object = obj;
    key.methodType = MethodTypeTag<Method>();
    std::memcpy(key.method.data(), &method, sizeof(Method));
    return key;
  }
  static Key TokenKey(const void* token) {
    Key key;
    key.object = token;
    return key;
  }
  static Key HandleKey(EventHandle handle) {
    Key key;
    key.handle = handle.Value;
    return key;
  }

  void Push(Key key, std::function<void(Args...)> fn, AliveToken owner = {}) {
    if (!fn) return;
    handlers.push_back(Handler{key, std::move(fn), std::move(owner), false});
  }

  bool Find(const Key& key) const {
    for (const Handler& handler : handlers) {
      if (!handler.Gone() && handler.key == key) return true;
    }
    return false;
  }

  bool RemoveMatching(const Key& key) {
    bool found = false;
    for (Handler& handler : handlers) {
      if (!handler.Gone() && handler.key == key) {
        handler.removed = true;
        found = true;
      }
    }
    Compact();
    return found;
  }

  // Removed handlers, and those of destroyed subscribers, are only erased outside a
  // raise, so a running raise never sees its handlers move.
  void Compact() {
    if (raising == 0) std::erase_if(handlers, [](const Handler& h) { return h.Gone(); });
  }

  void MarkGone() {
    if (goneFlag) *goneFlag = true;
    goneFlag = nullptr;
    raising = 0;
  }

  std::list<Handler> handlers;
  uint64_t nextHandle = 0;
  int raising = 0;
  bool* goneFlag = nullptr;  // set by the innermost running raise
};

}  // namespace engine
