#pragma once

#include <Poco/AbstractDelegate.h>
#include <Poco/FIFOEvent.h>

// An event over Poco's FIFO event: listeners are called synchronously in the order
// they were added, all with the same argument record, and a null sender is allowed.
// Beyond Poco's own rules:
//  - adding a listener that is already registered (same object and method, or same
//    function) moves it behind the others instead of calling it twice; another
//    method of the same object is a listener of its own, so that registering it
//    never silently drops the first;
// and, Poco's own: a listener removed during a notification is not called again in
// it (Poco disables it at once, so a listener removed by its object's destructor is
// never called on a dead object), while one added during a notification is called
// from the next one (Poco notifies a copy of the list).
template <class T>
class ofEvent : public Poco::FIFOEvent<T> {
 public:
  using Delegate = Poco::AbstractDelegate<T>;
  using DelegateHandle = typename Poco::FIFOEvent<T>::DelegateHandle;

  void operator+=(const Delegate& listener) { add(listener); }
  void operator-=(const Delegate& listener) {
    typename Poco::FastMutex::ScopedLock lock(this->_mutex);
    this->_strategy.remove(listener);
  }

  DelegateHandle add(const Delegate& listener) {
    typename Poco::FastMutex::ScopedLock lock(this->_mutex);
    this->_strategy.remove(listener);
    return this->_strategy.add(listener);
  }
};
