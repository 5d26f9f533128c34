#pragma once
// Weak references to engine objects. A Ref reads as empty once its target has been
// destroyed, so game code can keep references to things it does not own and ask
// "does this still exist?" safely.

#include <cstddef>
#include <type_traits>

#include "engine/alive.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr(target) {
    if (target) token = target->GetAliveToken();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const { return IsAlive(token) ? ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  void Reset() {
    ptr = nullptr;
    token.reset();
  }
  // True when the Ref was set to something that has since been destroyed.
  bool IsDangling() const { return token && !token->alive; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  T* ptr = nullptr;
  AliveToken token;
};

}  // namespace engine
