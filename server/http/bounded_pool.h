// cpp-httplib's worker pool with a bound on waiting connections: its own queue grows without limit
// under a flood, while this one makes the accepting thread wait, so the flood waits in the kernel's
// backlog instead of in memory.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BoundedPool : public httplib::TaskQueue {
public:
    BoundedPool(std::size_t workers, std::size_t queued);
    ~BoundedPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void work();

    std::size_t queued_;
    std::vector<std::thread> workers_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};
