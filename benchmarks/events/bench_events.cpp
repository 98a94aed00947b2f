// Cost of one notification through ofEvent and through the bare Poco::FIFOEvent
// underneath, side by side, with 0, 1 and 4 listeners, in time and in heap
// allocations (Poco copies the listener list for every notification that has
// listeners), plus the cost of re-registering a listener (which ofEvent turns
// into a move to the end).
//
// Usage: bench_events [notifications per figure]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AllocationCounter.h"
#include "ofEvents.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts its own calls, so that costPerNotify can check that the notifications it timed really
// reached each listener.
struct Listener {
  void onUpdate(const void*, ofEventArgs&) { ++calls; }
  long calls = 0;
};

struct NotifyCost {
  double nanos;
  double allocations;
};

// Needs only a default constructor, += and notify from Event, so the same code measures ofEvent
// and Poco::FIFOEvent.
template <class Event>
NotifyCost costPerNotify(int listenerCount, long notifications) {
  Event event;
  // Sized once and never grown: the delegates keep pointers to these elements, which a
  // reallocation would leave dangling.
  std::vector<Listener> listeners(static_cast<size_t>(listenerCount));
  for (Listener& l : listeners) event += Poco::delegate(&l, &Listener::onUpdate);
  ofEventArgs args;
  // Read after the listeners are registered, so that the allocations of registering them stay out
  // of the figure.
  const long allocationsBefore = hp::allocationCount();
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < notifications; ++i) event.notify(nullptr, args);
  const double nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  const long allocated = hp::allocationCount() - allocationsBefore;
  // Runs after both readings, so it adds nothing to the figures. A lost or repeated call ends the
  // program with status 1 before a misleading cost is printed; with 0 listeners there is nothing
  // to check.
  for (const Listener& l : listeners) {
    if (l.calls != notifications) {
      std::fprintf(stderr, "bench_events: a listener was called %ld times, not %ld\n", l.calls, notifications);
      std::exit(1);
    }
  }
  const double count = static_cast<double>(notifications);
  return {nanos / count, static_cast<double>(allocated) / count};
}

template <class Event>
double nanosPerReRegistration(long rounds) {
  Event event;
  Listener a, b, c;
  event += Poco::delegate(&a, &Listener::onUpdate);
  event += Poco::delegate(&b, &Listener::onUpdate);
  const Clock::time_point start = Clock::now();
  // Each round starts with a and b registered and leaves them so, which keeps the list at two or
  // three entries however many rounds run. The -= builds a second delegate, which matches the
  // added one by its object and method.
  for (long i = 0; i < rounds; ++i) {
    event += Poco::delegate(&c, &Listener::onUpdate);
    event -= Poco::delegate(&c, &Listener::onUpdate);
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const long notifications = argc > 1 ? std::atol(argv[1]) : 2000000;
  // atol gives 0 for text that is not a number, so such an argument ends here too.
  if (notifications <= 0) {
    std::fprintf(stderr, "bench_events: the count must be a positive number\n");
    return 2;
  }
  std::printf("notify: ns and heap allocations per call (%ld calls each)\n", notifications);
  std::printf("%10s %12s %12s %8s %14s %14s\n", "listeners", "ofEvent", "FIFOEvent", "ratio", "allocs ofEvent",
              "allocs FIFO");
  for (int listeners : {0, 1, 4}) {
    const NotifyCost ours = costPerNotify<ofEvent<ofEventArgs>>(listeners, notifications);
    const NotifyCost poco = costPerNotify<Poco::FIFOEvent<ofEventArgs>>(listeners, notifications);
    std::printf("%10d %12.1f %12.1f %8.2f %14.2f %14.2f\n", listeners, ours.nanos, poco.nanos, ours.nanos / poco.nanos,
                ours.allocations, poco.allocations);
  }
  // The default of 2000000 notifications makes 500000 add and remove pairs.
  const long rounds = notifications / 4;
  const double ours = nanosPerReRegistration<ofEvent<ofEventArgs>>(rounds);
  const double poco = nanosPerReRegistration<Poco::FIFOEvent<ofEventArgs>>(rounds);
  std::printf("add + remove of a third listener, ns per pair: ofEvent %.1f, FIFOEvent %.1f, ratio %.2f\n", ours, poco,
              ours / poco);
  return 0;
}
