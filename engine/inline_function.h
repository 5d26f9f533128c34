#pragma once
// A move-only callable that keeps small callables (a few pointers and numbers, as most
// lambdas capture) inside itself, so storing one does not allocate. A callable larger
// than the inline space, or one that may throw while moving, lives on the heap instead.
//
//   engine::InlineFunction<void(float)> setter = [t](float v) { t->SetX(v); };
//   if (setter) setter(0.5f);

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() noexcept = default;
  InlineFunction(std::nullptr_t) noexcept {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> &&
                                     std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& callable) {
    // An empty function pointer or std::function stays empty here too.
    if constexpr (std::is_constructible_v<bool, const D&>) {
      if (!static_cast<bool>(callable)) return;
    }
    if constexpr (FITS<D>) {
      ::new (static_cast<void*>(storage)) D(std::forward<F>(callable));
      ops = &INLINE_OPS<D>;
    } else {
      *reinterpret_cast<D**>(storage) = new D(std::forward<F>(callable));
      ops = &HEAP_OPS<D>;
    }
  }

  InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  explicit operator bool() const noexcept { return ops != nullptr; }

  R operator()(Args... args) const {
    return ops->call(const_cast<std::byte*>(storage), std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*call)(std::byte*, Args&&...);
    void (*move)(std::byte* from, std::byte* to) noexcept;
    void (*destroy)(std::byte*) noexcept;
  };

  template <class D>
  static constexpr bool FITS =
      sizeof(D) <= Capacity &&
      alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

  template <class D>
  static D& Inline(std::byte* p) {
    return *std::launder(reinterpret_cast<D*>(p));
  }
  template <class D>
  static D*& Heap(std::byte* p) {
    return *reinterpret_cast<D**>(p);
  }

  template <class D>
  static constexpr Ops INLINE_OPS{
      [](std::byte* p, Args&&... args) -> R { return Inline<D>(p)(std::forward<Args>(args)...); },
      [](std::byte* from, std::byte* to) noexcept {
        ::new (static_cast<void*>(to)) D(std::move(Inline<D>(from)));
        Inline<D>(from).~D();
      },
      [](std::byte* p) noexcept { Inline<D>(p).~D(); }};

  template <class D>
  static constexpr Ops HEAP_OPS{
      [](std::byte* p, Args&&... args) -> R { return (*Heap<D>(p))(std::forward<Args>(args)...); },
      [](std::byte* from, std::byte* to) noexcept { Heap<D>(to) = Heap<D>(from); },
      [](std::byte* p) noexcept { delete Heap<D>(p); }};

  void MoveFrom(InlineFunction& other) noexcept {
    if (!other.ops) return;
    other.ops->move(other.storage, storage);
    ops = std::exchange(other.ops, nullptr);
  }
  void Reset() noexcept {
    // Cleared before the callable dies, in case its destructor reaches this function.
    if (const Ops* old = std::exchange(ops, nullptr)) old->destroy(storage);
  }

  alignas(std::max_align_t) std::byte storage[Capacity];
  const Ops* ops = nullptr;
};

}  // namespace engine
