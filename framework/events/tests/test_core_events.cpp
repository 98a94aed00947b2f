/*
 * Shows that the events in ofCoreEvents are independent and that their argument records start at
 * zero. Each event gets a counter of its own; the events are then fired one after another, and all
 * counters are compared after each firing. A tuple of references lets one generic lambda handle
 * events with different argument types.
 */
#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "ofEvents.h"

namespace {

// Counts notifications per event, whatever the argument type.
struct Counter {
  // Being a template, one method can serve as the listener for every record type.
  template <class T>
  void on(const void*, T&) {
    ++count;
  }
  int count = 0;
};

template <class Events>
auto allEvents(Events& e) {
  // std::tie keeps references, so listeners are added to the caller's events and not to copies.
  return std::tie(e.setup, e.update, e.draw, e.exit, e.windowResized, e.keyPressed, e.keyReleased, e.mouseMoved,
                  e.mouseDragged, e.mousePressed, e.mouseReleased, e.audioReceived, e.audioRequested, e.touchDown,
                  e.touchUp, e.touchMoved, e.touchDoubleTap);
}

TEST(CoreEvents, EachOfTheSeventeenEventsReachesOnlyItsOwnListeners) {
  ofCoreEvents events;
  auto members = allEvents(events);
  constexpr size_t count = std::tuple_size_v<decltype(members)>;
  static_assert(count == 17);
  std::array<Counter, count> counters;

  // The fold over the comma operator runs from left to right, so an event has the same index in
  // every round.
  auto forEach = [&](auto&& body) {
    std::apply([&](auto&... event) {
      size_t index = 0;
      (body(event, index++), ...);
    }, members);
  };
  forEach([&](auto& event, size_t index) {
    using Args = typename std::decay_t<decltype(event)>::Args;
    event += Poco::delegate(&counters[index], &Counter::on<Args>);
  });

  for (size_t fired = 0; fired < count; ++fired) {
    forEach([&](auto& event, size_t index) {
      if (index != fired) return;
      EXPECT_TRUE(event.isEnabled()) << index;
      typename std::decay_t<decltype(event)>::Args args;
      event.notify(nullptr, args);
    });
    // With fired at 2, counters 0 to 2 stand at 1 and the rest at 0.
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(counters[i].count, i <= fired ? 1 : 0) << "fired " << fired << ", event " << i;
  }
}

TEST(CoreEvents, ArgumentRecordsStartZeroed) {
  // No braces here: the zeros must come from the members' own initial values.
  ofResizeEventArgs resize;
  ofKeyEventArgs key;
  ofMouseEventArgs mouse;
  ofAudioEventArgs audio;
  EXPECT_EQ(std::make_tuple(resize.width, resize.height), std::make_tuple(0, 0));
  EXPECT_EQ(key.key, 0);
  EXPECT_EQ(std::make_tuple(mouse.x, mouse.y, mouse.button), std::make_tuple(0, 0, 0));
  EXPECT_EQ(std::make_tuple(audio.buffer, audio.bufferSize, audio.nChannels),
            std::make_tuple(static_cast<float*>(nullptr), 0, 0));
}

}  // namespace
