#pragma once
// A fixed set of threads that share out ranges of rows. Work items must be
// independent, so results do not depend on the number of threads.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace scenes {

class WorkerPool {
public:
    // threads <= 0: one per core, at most 8.
    explicit WorkerPool(int threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threadCount() const { return int(workers_.size()) + 1; }

    // Calls fn(begin, end) on chunks covering [0, count); returns when all are done.
    template <typename Fn>
    void run(int count, int chunk, Fn& fn) {
        runErased(count, chunk, &fn, [](void* f, int b, int e) { (*static_cast<Fn*>(f))(b, e); });
    }

private:
    using Call = void (*)(void*, int, int);
    void runErased(int count, int chunk, void* fn, Call call);
    void work();
    void drain();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    unsigned generation_ = 0;
    int busy_ = 0;
    bool stop_ = false;
    void* fn_ = nullptr;
    Call call_ = nullptr;
    int count_ = 0, chunk_ = 1;
    std::atomic<int> next_{0};
};

}  // namespace scenes
