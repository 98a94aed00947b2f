/*
 * Pins down the rules by which ofEvent calls its listeners: their order, the shared argument
 * record, repeated registration, and changes or exceptions during a notification. Most tests
 * register named Listener objects that write into one common call list, then compare that list
 * after fire. Others let listeners append digits to the key, so that the final number spells out
 * the order of calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "ofEvents.h"

namespace {

static_assert(std::is_base_of_v<Poco::FIFOEvent<ofKeyEventArgs>, ofEvent<ofKeyEventArgs>>);

using Calls = std::vector<std::string>;

// A listener that records its name, the sender and the key it saw, then runs an optional action.
struct Listener {
  // The list is held by reference and shared by the listeners of a test, so it shows the order
  // across them. It must outlive them.
  Listener(const char* name, Calls& calls) : name(name), calls(calls) {}

  void onKey(const void* sender, ofKeyEventArgs& args) {
    calls.push_back(name);
    senders.push_back(sender);
    keysSeen.push_back(args.key);
    // The action comes after the recording, so a listener whose action throws or changes the
    // registrations still appears in the list.
    if (action) action(args);
  }
  // Builds a new delegate each time. Removal still finds the registered one, because delegates are
  // matched by object and method and not by identity.
  Poco::Delegate<Listener, ofKeyEventArgs> delegate() { return Poco::delegate(this, &Listener::onKey); }

  std::string name;
  Calls& calls;
  std::vector<const void*> senders;
  std::vector<int> keysSeen;
  std::function<void(ofKeyEventArgs&)> action;
};

// Clears the list first, so the result holds this notification alone. It is returned as a copy,
// which later calls can't change.
Calls fire(ofEvent<ofKeyEventArgs>& event, Calls& calls) {
  calls.clear();
  ofKeyEventArgs args;
  event.notify(nullptr, args);
  return calls;
}

TEST(EventDelivery, CallsListenersInRegistrationOrderWithNullSender) {
  Calls calls;
  Listener a("a", calls), b("b", calls), c("c", calls);
  ofEvent<ofKeyEventArgs> event;
  event += b.delegate();
  event += a.delegate();
  event += c.delegate();
  EXPECT_EQ(fire(event, calls), (Calls{"b", "a", "c"}));
  EXPECT_EQ(b.senders, (std::vector<const void*>{nullptr}));
  event -= a.delegate();
  EXPECT_EQ(fire(event, calls), (Calls{"b", "c"}));
}

TEST(EventDelivery, PassesTheSameRecordByReference) {
  Calls calls;
  Listener first("first", calls), second("second", calls);
  // Adding and doubling give different results in another order: (27 + 100) * 2 = 254, but 27 * 2
  // + 100 = 154.
  first.action = [](ofKeyEventArgs& args) { args.key += 100; };
  second.action = [](ofKeyEventArgs& args) { args.key *= 2; };
  ofEvent<ofKeyEventArgs> event;
  event += first.delegate();
  event += second.delegate();
  ofKeyEventArgs args;
  args.key = 27;
  event.notify(nullptr, args);
  EXPECT_EQ(first.keysSeen, (std::vector<int>{27}));
  EXPECT_EQ(second.keysSeen, (std::vector<int>{127}));
  EXPECT_EQ(args.key, 254);
}

TEST(EventDelivery, WithoutListenersLeavesTheRecordAlone) {
  ofEvent<ofKeyEventArgs> event;
  ofKeyEventArgs args;
  // A value other than the default 0 would reveal a record that had been reset.
  args.key = 356;
  event.notify(nullptr, args);
  EXPECT_EQ(args.key, 356);
  EXPECT_FALSE(event.hasDelegates());
}

// Poco 1.11 would call a listener added twice twice; here it moves behind the others.
TEST(EventDelivery, AddingARegisteredListenerAgainMovesItBehindTheOthers) {
  Calls calls;
  Listener a("a", calls), b("b", calls), c("c", calls);
  ofEvent<ofKeyEventArgs> event;
  event += a.delegate();
  event += b.delegate();
  event += c.delegate();
  event += a.delegate();
  EXPECT_EQ(fire(event, calls), (Calls{"b", "c", "a"}));
  // add follows the same rule as +=: b moves from the front to the back.
  event.add(b.delegate());
  EXPECT_EQ(fire(event, calls), (Calls{"c", "a", "b"}));
  // One removal is enough after two additions, because the second addition replaced the first.
  event -= a.delegate();
  EXPECT_EQ(fire(event, calls), (Calls{"c", "b"}));
}

// A listener is its object and method together: a second method of the same
// object is a listener of its own, kept beside the first, never in its place.
TEST(EventDelivery, TwoMethodsOfOneObjectAreTwoListeners) {
  struct TwoHanded {
    // Each call appends a digit: left and then right turn 0 into 1 and then 12.
    void left(const void*, ofKeyEventArgs& args) { args.key = args.key * 10 + 1; }
    void right(const void*, ofKeyEventArgs& args) { args.key = args.key * 10 + 2; }
  } object;
  ofEvent<ofKeyEventArgs> event;
  event += Poco::delegate(&object, &TwoHanded::left);
  event += Poco::delegate(&object, &TwoHanded::right);
  ofKeyEventArgs args;
  event.notify(nullptr, args);
  EXPECT_EQ(args.key, 12);
  // Adding left again moves it behind right, so the next result is 21. Right keeps its place,
  // although it belongs to the same object.
  event += Poco::delegate(&object, &TwoHanded::left);
  args.key = 0;
  event.notify(nullptr, args);
  EXPECT_EQ(args.key, 21);
  event -= Poco::delegate(&object, &TwoHanded::right);
  args.key = 0;
  event.notify(nullptr, args);
  EXPECT_EQ(args.key, 1);
}

void staticListenerA(const void*, ofKeyEventArgs& args) { args.key = args.key * 10 + 1; }
void staticListenerB(const void*, ofKeyEventArgs& args) { args.key = args.key * 10 + 2; }

TEST(EventDelivery, FunctionListenersFollowTheSameRules) {
  ofEvent<ofKeyEventArgs> event;
  event += Poco::delegate(&staticListenerA);
  event += Poco::delegate(&staticListenerB);
  // Function A moves behind B, so the digits come out as 2 and then 1.
  event += Poco::delegate(&staticListenerA);
  ofKeyEventArgs args;
  event.notify(nullptr, args);
  EXPECT_EQ(args.key, 21);
  event -= Poco::delegate(&staticListenerB);
  args.key = 0;
  event.notify(nullptr, args);
  EXPECT_EQ(args.key, 1);
}

// Each case changes the registrations from inside the first listener's call during
// the first notification: a removal shows at once, an addition from the next one.
struct ChangeDuringNotification {
  const char* what;
  std::function<void(ofEvent<ofKeyEventArgs>&, Listener& a, Listener& b, Listener& d)> change;
  // Expected calls for the notification in which the change happens and for the one after it.
  Calls firstNotification, secondNotification;
};

// Adding a registered listener again is a removal and an addition in one. Re-adding b therefore
// makes it miss the running notification and come last in the next: a, c, then a, c, b. A listener
// that removes or re-adds itself has already been called, so it still shows in the first list.
TEST(EventDelivery, RemovalsDuringANotificationShowAtOnceAdditionsFromTheNextOne) {
  const ChangeDuringNotification cases[] = {
      {"add a new listener", [](auto& e, auto&, auto&, auto& d) { e += d.delegate(); }, {"a", "b", "c"},
       {"a", "b", "c", "d"}},
      {"remove a later listener", [](auto& e, auto&, auto& b, auto&) { e -= b.delegate(); }, {"a", "c"}, {"a", "c"}},
      {"remove itself", [](auto& e, auto& a, auto&, auto&) { e -= a.delegate(); }, {"a", "b", "c"}, {"b", "c"}},
      {"re-add a later listener", [](auto& e, auto&, auto& b, auto&) { e += b.delegate(); }, {"a", "c"},
       {"a", "c", "b"}},
      {"re-add itself", [](auto& e, auto& a, auto&, auto&) { e += a.delegate(); }, {"a", "b", "c"}, {"b", "c", "a"}},
      {"clear all", [](auto& e, auto&, auto&, auto&) { e.clear(); }, {"a"}, {}},
  };
  for (const ChangeDuringNotification& test : cases) {
    SCOPED_TRACE(test.what);
    Calls calls;
    Listener a("a", calls), b("b", calls), c("c", calls), d("d", calls);
    ofEvent<ofKeyEventArgs> event;
    bool changed = false;
    a.action = [&](ofKeyEventArgs&) {
      // The change is made once. If the second notification repeated it, re-adding b would make b
      // miss that one too.
      if (changed) return;
      changed = true;
      test.change(event, a, b, d);
    };
    // d is left out here; only the row that adds a new listener registers it.
    event += a.delegate();
    event += b.delegate();
    event += c.delegate();
    EXPECT_EQ(fire(event, calls), test.firstNotification);
    EXPECT_EQ(fire(event, calls), test.secondNotification);
  }
}

TEST(EventDelivery, RemovalByHandleDuringANotificationShowsAtOnce) {
  Calls calls;
  Listener a("a", calls), b("b", calls);
  ofEvent<ofKeyEventArgs> event;
  event += a.delegate();
  ofEvent<ofKeyEventArgs>::DelegateHandle handleOfB = event.add(b.delegate());
  // The second notification uses the same handle again, after b has gone, and that must have no
  // effect.
  a.action = [&](ofKeyEventArgs&) { event.remove(handleOfB); };
  EXPECT_EQ(fire(event, calls), (Calls{"a"}));
  EXPECT_EQ(fire(event, calls), (Calls{"a"}));
}

// A listener owning another object deletes it during a notification; that object's
// destructor removes its own listener, which must not be called on the dead object
// (under AddressSanitizer a call would be a heap use after free).
struct SelfRemoving {
  SelfRemoving(ofEvent<ofKeyEventArgs>& event, Calls& calls) : event(event), listener("owned", calls) {
    // The delegate holds the address of the listener inside this object, so the object must not be
    // copied or moved while it is registered.
    event += listener.delegate();
  }
  // The body of a destructor runs before the members are destroyed, so listener can still build
  // the delegate that finds its registration.
  ~SelfRemoving() { event -= listener.delegate(); }
  ofEvent<ofKeyEventArgs>& event;
  Listener listener;
};

TEST(EventDelivery, AListenerRemovedByItsObjectsDestructorIsNotCalledAfterwards) {
  Calls calls;
  ofEvent<ofKeyEventArgs> event;
  Listener owner("owner", calls), last("last", calls);
  event += owner.delegate();
  // Registered between owner and last, so it is next in line at the moment owner deletes it. That
  // last is still called shows that the notification carries on past the gap.
  auto* owned = new SelfRemoving(event, calls);
  event += last.delegate();
  owner.action = [&](ofKeyEventArgs&) {
    delete owned;
    // The second notification runs this action again, and deleting a null pointer does nothing.
    owned = nullptr;
  };
  EXPECT_EQ(fire(event, calls), (Calls{"owner", "last"}));
  EXPECT_EQ(fire(event, calls), (Calls{"owner", "last"}));
}

TEST(EventDelivery, DisabledEventCallsNobody) {
  Calls calls;
  Listener a("a", calls);
  ofEvent<ofKeyEventArgs> event;
  EXPECT_TRUE(event.isEnabled());
  event += a.delegate();
  // Disabling keeps the registrations: a is called again after enable without being added a second
  // time.
  event.disable();
  EXPECT_EQ(fire(event, calls), Calls{});
  event.enable();
  EXPECT_EQ(fire(event, calls), Calls{"a"});
}

TEST(EventDelivery, AListenersExceptionReachesTheFiringSiteAndTheEventStaysUsable) {
  Calls calls;
  Listener a("a", calls), b("b", calls);
  bool fail = true;
  a.action = [&](ofKeyEventArgs&) {
    if (fail) throw std::runtime_error("listener failed");
  };
  ofEvent<ofKeyEventArgs> event;
  event += a.delegate();
  event += b.delegate();
  ofKeyEventArgs args;
  // The exception passes through notify to the caller and ends the notification, so b, next in
  // order, is not called.
  EXPECT_THROW(event.notify(nullptr, args), std::runtime_error);
  EXPECT_EQ(calls, Calls{"a"});
  fail = false;
  event -= a.delegate();
  // Removing a and firing again shows that the exception left no lock held and no registration
  // lost.
  EXPECT_EQ(fire(event, calls), Calls{"b"});
}

}  // namespace
