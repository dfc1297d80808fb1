// The bounded worker pool.
#include "server/http/bounded_pool.h"

// The workers start at once and run until shutdown. queued_ caps the jobs that are waiting, not
// the ones that are running.
BoundedPool::BoundedPool(std::size_t workers, std::size_t queued) : queued_(queued) {
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

BoundedPool::~BoundedPool() { shutdown(); }

void BoundedPool::enqueue(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    // The caller blocks while the queue is full; once stopping_ is set, it no longer waits.
    changed_.wait(lock, [&] { return jobs_.size() < queued_ || stopping_; });
    jobs_.push_back(std::move(job));
    // One condition variable serves both idle workers and callers waiting for room, so every
    // change wakes all of them.
    changed_.notify_all();
}

void BoundedPool::shutdown() {
    {
        const std::lock_guard lock(mutex_);
        // A second call, such as the destructor's after an explicit shutdown, returns at once.
        if (stopping_ && workers_.empty()) return;
        stopping_ = true;
    }
    changed_.notify_all();
    // Joining happens outside the lock, because the workers need the lock to take their last jobs
    // and return.
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

void BoundedPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
            // A worker returns only when the queue is empty, so jobs queued before the stop are
            // still run.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Taking a job frees a slot, which wakes an enqueue that is waiting for room.
        changed_.notify_all();
        // The job runs outside the lock, so other workers and enqueue are not held up while it
        // runs.
        job();
    }
}
