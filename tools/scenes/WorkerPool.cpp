/*
 * Shares out a range of rows between the calling thread and the workers, which claim chunks from
 * one atomic counter. runErased publishes a job under the mutex, joins in, then waits for every
 * worker to check out, so the job's fields hold still while drain reads them. Only one run may be
 * active at a time.
 */
#include "WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace scenes {

WorkerPool::WorkerPool(int threads) {
    if (threads <= 0) threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    // Fewer threads than asked when the system refuses more: the work is shared anyway.
    try {
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void WorkerPool::drain() {
    for (;;) {
        // Claims a chunk without the mutex: count 10 and chunk 4 give [0, 4), [4, 8) and [8, 10).
        const int begin = next_.fetch_add(chunk_);
        if (begin >= count_) return;
        call_(fn_, begin, std::min(count_, begin + chunk_));
    }
}

void WorkerPool::work() {
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        drain();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        done_.notify_one();
    }
}

void WorkerPool::runErased(int count, int chunk, void* fn, Call call) {
    if (count <= 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fn_ = fn;
        call_ = call;
        count_ = count;
        chunk_ = std::max(1, chunk);
        next_.store(0);
        // Counts all workers, even one that wakes too late to find a chunk.
        busy_ = int(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    drain();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
}

}  // namespace scenes
