#include "engine/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

using engine::InlineFunction;

TEST(InlineFunction, HoldsSmallAndLargeCallablesAndReleasesTheirCapturesOnce) {
  auto token = std::make_shared<int>(7);
  {
    // Fits inline.
    InlineFunction<int(int), 40> small = [token](int x) { return *token + x; };
    // Larger than the inline space: kept on the heap, called the same way.
    std::array<int, 32> big{};
    big[31] = 5;
    InlineFunction<int(int), 40> large = [token, big](int x) { return big[31] + x; };
    EXPECT_EQ(small(1), 8);
    EXPECT_EQ(large(1), 6);
    EXPECT_EQ(token.use_count(), 3);

    // A move leaves the source empty and the capture alive exactly once.
    InlineFunction<int(int), 40> moved = std::move(large);
    EXPECT_FALSE(large);
    EXPECT_EQ(moved(2), 7);
    small = std::move(moved);
    EXPECT_EQ(small(0), 5);
    EXPECT_EQ(token.use_count(), 2);
    small = nullptr;
    EXPECT_FALSE(small);
    EXPECT_EQ(token.use_count(), 1);
  }
  EXPECT_EQ(token.use_count(), 1);

  // Empty callables stay empty, so callers can test before calling.
  InlineFunction<void()> fromEmpty = std::function<void()>();
  void (*none)() = nullptr;
  InlineFunction<void()> fromNull = none;
  EXPECT_FALSE(fromEmpty);
  EXPECT_FALSE(fromNull);
  int calls = 0;
  InlineFunction<void()> fromFunction = std::function<void()>([&calls] { ++calls; });
  fromFunction();
  EXPECT_EQ(calls, 1);
}

}  // namespace
