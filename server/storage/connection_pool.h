// A fixed number of connections handed out one at a time, opened when first needed and opened again
// after one is found broken.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

template <typename Connection>
class ConnectionPool {
public:
    using Opener = std::function<std::unique_ptr<Connection>()>;

    ConnectionPool(int size, Opener open) : slots_(static_cast<std::size_t>(size < 1 ? 1 : size)), open_(std::move(open)) {
        for (std::size_t i = 0; i < slots_.size(); ++i) free_.push_back(i);
    }

    // One connection, the caller's alone until the lease ends.
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::size_t slot) : pool_(pool), slot_(slot) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool_.giveBack(slot_); }

        // Opens the connection if it is not open; throws what opening throws.
        Connection& connection() {
            auto& held = pool_.slots_[slot_];
            if (!held) held = pool_.open_();
            return *held;
        }
        // Closes a connection found broken: the next lease of this slot opens a fresh one.
        void discard() { pool_.slots_[slot_].reset(); }

    private:
        ConnectionPool& pool_;
        std::size_t slot_;
    };

    // Waits while every connection is leased.
    Lease acquire() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !free_.empty(); });
        const std::size_t slot = free_.back();
        free_.pop_back();
        return Lease(*this, slot);
    }

private:
    void giveBack(std::size_t slot) {
        {
            const std::lock_guard lock(mutex_);
            free_.push_back(slot);
        }
        freed_.notify_one();
    }

    std::vector<std::unique_ptr<Connection>> slots_;  // each touched only by its lease's holder
    std::vector<std::size_t> free_;
    Opener open_;
    std::mutex mutex_;
    std::condition_variable freed_;
};
