#pragma once

#include <Poco/AbstractDelegate.h>
#include <Poco/FIFOEvent.h>

#include <memory>

namespace of_detail {

// Wraps a listener's delegate so that removing it while a notification runs only
// drops it from the list: Poco disables a removed delegate at once, which would
// skip it in the notification already under way.
template <class T>
class StableDelegate : public Poco::AbstractDelegate<T> {
 public:
  explicit StableDelegate(const Poco::AbstractDelegate<T>& listener) : listener_(listener.clone()) {}
  StableDelegate(const StableDelegate& other) : Poco::AbstractDelegate<T>(other), listener_(other.listener_->clone()) {}
  StableDelegate& operator=(const StableDelegate&) = delete;

  bool notify(const void* sender, T& args) override { return listener_->notify(sender, args); }
  bool equals(const Poco::AbstractDelegate<T>& other) const override { return listener_->equals(other); }
  Poco::AbstractDelegate<T>* clone() const override { return new StableDelegate(*this); }
  void disable() override {}
  const Poco::AbstractDelegate<T>* unwrap() const override { return listener_.get(); }

 private:
  std::unique_ptr<Poco::AbstractDelegate<T>> listener_;
};

}  // namespace of_detail

// An event over Poco's FIFO event: listeners are called synchronously in the order
// they were added, all with the same argument record, and a null sender is allowed.
// On top of Poco it guarantees that
//  - adding a listener that is already registered (same object and method, or same
//    function) moves it behind the others instead of calling it twice; another
//    method of the same object is a listener of its own, so that registering it
//    never silently drops the first;
//  - listeners added or removed during a notification take effect from the next one.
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
    return this->_strategy.add(of_detail::StableDelegate<T>(listener));
  }
};
