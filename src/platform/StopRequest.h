#pragma once

#include <atomic>

namespace cv {

// A request to stop a long run at its next safe point (a row boundary of a copy): what was saved is
// committed and the run reports what it left. Anything may ask: the command line's handler of
// SIGINT/SIGTERM (Request is async-signal-safe), or a window being closed. The runs only read it.
class StopRequest {
public:
    // The reason is kept for the exit status (the signal number, or kByUser for a request not made
    // by a signal). The first request wins.
    static constexpr int kByUser = -1;

    void Request(int reason = kByUser) noexcept {
        int none = 0;
        reason_.compare_exchange_strong(none, reason == 0 ? kByUser : reason);
    }
    bool Requested() const noexcept { return reason_.load() != 0; }
    // The reason of the request, 0 when none was made.
    int Reason() const noexcept { return reason_.load(); }
    // Forgets a request, before a new run starts.
    void Clear() noexcept { reason_.store(0); }

private:
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
    std::atomic<int> reason_{0};
};

}  // namespace cv
