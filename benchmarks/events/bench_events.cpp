// Cost of one notification through ofEvent and through the bare Poco::FIFOEvent
// underneath, side by side, with 0, 1 and 4 listeners, plus the cost of
// re-registering a listener (which ofEvent turns into a move to the end).
//
// Usage: bench_events [notifications per figure]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ofEvents.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Listener {
  void onUpdate(const void*, ofEventArgs&) { ++calls; }
  long calls = 0;
};

template <class Event>
double nanosPerNotify(int listenerCount, long notifications) {
  Event event;
  std::vector<Listener> listeners(static_cast<size_t>(listenerCount));
  for (Listener& l : listeners) event += Poco::delegate(&l, &Listener::onUpdate);
  ofEventArgs args;
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < notifications; ++i) event.notify(nullptr, args);
  const double nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  for (const Listener& l : listeners) {
    if (l.calls != notifications) {
      std::fprintf(stderr, "bench_events: a listener was called %ld times, not %ld\n", l.calls, notifications);
      std::exit(1);
    }
  }
  return nanos / static_cast<double>(notifications);
}

template <class Event>
double nanosPerReRegistration(long rounds) {
  Event event;
  Listener a, b, c;
  event += Poco::delegate(&a, &Listener::onUpdate);
  event += Poco::delegate(&b, &Listener::onUpdate);
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < rounds; ++i) {
    event += Poco::delegate(&c, &Listener::onUpdate);
    event -= Poco::delegate(&c, &Listener::onUpdate);
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const long notifications = argc > 1 ? std::atol(argv[1]) : 2000000;
  if (notifications <= 0) {
    std::fprintf(stderr, "bench_events: the count must be a positive number\n");
    return 2;
  }
  std::printf("notify, ns per call (%ld calls each)\n", notifications);
  std::printf("%10s %12s %12s %8s\n", "listeners", "ofEvent", "FIFOEvent", "ratio");
  for (int listeners : {0, 1, 4}) {
    const double ours = nanosPerNotify<ofEvent<ofEventArgs>>(listeners, notifications);
    const double poco = nanosPerNotify<Poco::FIFOEvent<ofEventArgs>>(listeners, notifications);
    std::printf("%10d %12.1f %12.1f %8.2f\n", listeners, ours, poco, ours / poco);
  }
  const long rounds = notifications / 4;
  const double ours = nanosPerReRegistration<ofEvent<ofEventArgs>>(rounds);
  const double poco = nanosPerReRegistration<Poco::FIFOEvent<ofEventArgs>>(rounds);
  std::printf("add + remove of a third listener, ns per pair: ofEvent %.1f, FIFOEvent %.1f, ratio %.2f\n", ours, poco,
              ours / poco);
  return 0;
}
