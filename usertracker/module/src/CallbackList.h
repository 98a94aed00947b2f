#pragma once
// Subscribers of one node event. A handler may add or remove subscribers, this one
// included, while the event is being raised: a removed subscriber is not called
// again, one added during a raise is called from the next raise on. No lock is
// held while a handler runs, so handlers may call back into the node freely.
#include <XnTypes.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace usertracker_module {

template <typename Handlers>
class CallbackList {
public:
    XnCallbackHandle add(const Handlers& handlers, void* cookie) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::uintptr_t id = nextId_++;
        entries_.push_back(Entry{id, handlers, cookie, true});
        return reinterpret_cast<XnCallbackHandle>(id);
    }

    void remove(XnCallbackHandle handle) {
        const auto id = reinterpret_cast<std::uintptr_t>(handle);
        std::lock_guard<std::mutex> lock(mutex_);
        for (Entry& entry : entries_) {
            if (entry.id == id) {
                entry.live = false;
            }
        }
        if (raising_ == 0) {
            compact();
        }
    }

    bool empty() const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& entry : entries_) {
            if (entry.live) {
                return false;
            }
        }
        return true;
    }

    // call(const Handlers&, void* cookie) for every subscriber present when the raise began.
    template <typename Call>
    void raise(Call&& call) {
        std::size_t count;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++raising_;
            count = entries_.size();
        }
        for (std::size_t i = 0; i < count; ++i) {
            Handlers handlers;
            void* cookie;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!entries_[i].live) {
                    continue;
                }
                handlers = entries_[i].handlers;
                cookie = entries_[i].cookie;
            }
            call(handlers, cookie);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (--raising_ == 0) {
            compact();
        }
    }

private:
    struct Entry {
        std::uintptr_t id;
        Handlers handlers;
        void* cookie;
        bool live;
    };

    void compact() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].live) {
                entries_[kept++] = entries_[i];
            }
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::uintptr_t nextId_ = 1;
    int raising_ = 0;
};

}  // namespace usertracker_module
