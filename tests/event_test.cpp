/*
 * Pins down how engine::Event delivers calls: which subscriptions a removal key matches, and what
 * a raise does when a handler changes or destroys the event under it. Handlers append to a local
 * vector or bump a counter, so the comparison after Raise checks which handlers ran and, with the
 * vectors, in what order. Subscriptions are keyed by object and method, by a bare address used as
 * a token, or by the handle Add returns. The last test moves the subscriber into a World, where
 * destroying the component must end its member subscription.
 */
#include "engine/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/world.h"

namespace {

using engine::Event;
using engine::EventHandle;

// One number tells who was called and how: listener 2 raised with 7 records 207 through OnValue
// and -207 through OnOther.
struct Listener {
  std::vector<int>* calls;
  int id;
  void OnValue(int value) { calls->push_back(id * 100 + value); }
  void OnOther(int value) { calls->push_back(-(id * 100 + value)); }
};

TEST(Event, RaiseWithoutHandlersDoesNothing) {
  Event<int> event;
  EXPECT_FALSE(event.HasSubscribers());
  event.Raise(1);
  // Subscribing and clearing first makes the second raise run on an event that has been used, not
  // on a fresh one.
  event.Add([](int) {});
  event.Clear();
  event.Raise(2);
  EXPECT_EQ(event.Count(), 0u);
}

TEST(Event, MemberHandlersAreRemovedByObjectAndMethod) {
  std::vector<int> calls;
  Listener a{&calls, 1};
  Listener b{&calls, 2};
  Event<int> event;
  event.Add(&a, &Listener::OnValue);
  event.Add(&a, &Listener::OnOther);
  event.Add(&b, &Listener::OnValue);
  // The key is the pair of object and method, so b's second OnValue is refused while its OnOther
  // is accepted.
  EXPECT_FALSE(event.AddUnique(&b, &Listener::OnValue));
  EXPECT_TRUE(event.AddUnique(&b, &Listener::OnOther));

  EXPECT_TRUE(event.Remove(&a, &Listener::OnValue));
  EXPECT_FALSE(event.Remove(&a, &Listener::OnValue));
  EXPECT_FALSE(event.Contains(&a, &Listener::OnValue));
  EXPECT_TRUE(event.Contains(&a, &Listener::OnOther));
  EXPECT_TRUE(event.Contains(&b, &Listener::OnValue));

  // The three handlers left run in the order they were added: a's OnOther gives -(100 + 7), then b
  // gives 207 and -207.
  event.Raise(7);
  EXPECT_EQ(calls, (std::vector<int>{-107, 207, -207}));
}

TEST(Event, TokenAndHandleKeysAreDistinct) {
  std::vector<std::string> calls;
  Event<> event;
  // Only the address of this variable matters, as the token; its value is never read.
  int owner = 0;
  event.Add(&owner, [&] { calls.push_back("token 1"); });
  event.Add(&owner, [&] { calls.push_back("token 2"); });
  const EventHandle handle = event.Add([&] { calls.push_back("handle"); });
  // The token alone decides here: the function is a new one, yet the owner already has a
  // subscription.
  EXPECT_FALSE(event.AddUnique(&owner, [&] { calls.push_back("again"); }));
  EXPECT_FALSE(event.Remove(EventHandle{}));
  EXPECT_EQ(event.Count(), 3u);

  EXPECT_TRUE(event.Remove(&owner));  // both functions of the token
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"handle"}));
  EXPECT_TRUE(event.Remove(handle));
  EXPECT_FALSE(event.HasSubscribers());
}

TEST(Event, HandlerRemovingItselfIsCalledOnce) {
  std::vector<std::string> calls;
  Event<> event;
  int self = 0;
  event.Add(&self, [&] {
    calls.push_back("once");
    event.Remove(&self);
  });
  event.Add([&] { calls.push_back("always"); });
  event.Raise();
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always"}));
}

TEST(Event, RemovedHandlerNotYetCalledIsSkipped) {
  std::vector<int> calls;
  Listener later{&calls, 2};
  Event<int> event;
  // This handler is added first, so it runs before the one it removes; a call that slipped through
  // would record 205.
  event.Add([&](int) { event.Remove(&later, &Listener::OnValue); });
  event.Add(&later, &Listener::OnValue);
  event.Add([&](int v) { calls.push_back(v); });
  event.Raise(5);
  EXPECT_EQ(calls, (std::vector<int>{5}));
}

TEST(Event, ClearDuringRaiseStopsTheRest) {
  int called = 0;
  Event<> event;
  event.Add([&] { event.Clear(); });
  event.Add([&] { ++called; });
  event.Raise();
  EXPECT_EQ(called, 0);
  EXPECT_EQ(event.Count(), 0u);
}

TEST(Event, HandlerAddedDuringRaiseWaitsForTheNextRaise) {
  std::vector<int> calls;
  Event<int> event;
  // Without the flag the second raise would add another hundred handlers.
  bool added = false;
  event.Add([&](int v) {
    calls.push_back(v);
    if (!added) {
      added = true;
      // Many additions force the storage to grow under the running handler.
      for (int i = 0; i < 100; ++i) event.Add([&](int w) { calls.push_back(-w); });
    }
  });
  event.Raise(1);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  calls.clear();
  event.Raise(2);
  // The first handler plus the 100 added during the previous raise; it still runs first and
  // records 2, the others -2.
  EXPECT_EQ(calls.size(), 101u);
  EXPECT_EQ(calls.front(), 2);
}

TEST(Event, NestedRaiseSeesHandlersRemovedByTheOuterOne) {
  std::vector<std::string> calls;
  Event<int> event;
  int first = 0;
  // The outer call records "first 0", removes itself and raises again; the inner raise finds only
  // the second handler, then the outer one goes on to it.
  event.Add(&first, [&](int depth) {
    calls.push_back("first " + std::to_string(depth));
    event.Remove(&first);
    if (depth == 0) event.Raise(1);
  });
  event.Add([&](int depth) { calls.push_back("second " + std::to_string(depth)); });
  event.Raise(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 0", "second 1", "second 0"}));
  EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, HandlerMayDestroyTheEvent) {
  auto event = std::make_unique<Event<>>();
  int later = 0;
  // The event goes away while its own Raise is still running, so Raise must not touch its members
  // once the handler returns.
  event->Add([&] { event.reset(); });
  event->Add([&] { ++later; });
  event->Raise();
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(later, 0);
}

// A component that subscribes and never unsubscribes: once it is destroyed (at the end of
// a frame or at once), no raise reaches it and its handlers are dropped.
struct Counter : engine::Component {
  int* calls = nullptr;
  void OnValue(int value) { *calls += value; }
};

TEST(Event, ADestroyedComponentIsNeverCalledAgain) {
  for (const bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "destroyed at once" : "destroyed at the end of the frame");
    engine::World world;
    Event<int> event;
    int calls = 0;
    engine::GameObject* go = world.CreateObject("Counter");
    Counter* counter = go->AddComponent<Counter>();
    counter->calls = &calls;
    event.Add(counter, &Counter::OnValue);
    event.Add(counter, [&calls](int) { calls += 1000; });  // a token, not a member: kept
    world.Step(1.0f / 60);
    event.Raise(1);
    // The member handler adds 1 and the token handler 1000; after the component is gone only the
    // 1000 is added, giving 2001.
    EXPECT_EQ(calls, 1001);
    if (immediate) {
      world.DestroyImmediate(go);
    } else {
      world.Destroy(go);
      // Destroy is deferred, so a step has to finish the frame before the raise below.
      world.Step(1.0f / 60);
    }
    event.Raise(1);
    EXPECT_EQ(calls, 2001);
    EXPECT_EQ(event.Count(), 1u);
    // From here the pointer serves only as a key, since the component it named is destroyed.
    EXPECT_FALSE(event.Contains(counter, &Counter::OnValue));
    event.Remove(counter);
  }
}

}  // namespace
