#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace zoobrix {

// One slow computation at a time on a worker thread (hashing a password), so that the window goes on
// answering meanwhile. The work returns what is to happen next; that runs later on the main loop of the
// user-interface thread, unless the task was cancelled or is gone by then.
//
// The work must not touch anything of the user-interface thread: it gets copies of what it needs and
// only builds the continuation (which may use the owner, since it runs only while the task lives).
class OffThreadTask
{
public:
    using Continuation = std::function<void()>;
    using Work = std::function<Continuation()>;

    OffThreadTask() = default;
    // Waits for a computation that still runs; its continuation is dropped.
    ~OffThreadTask();
    OffThreadTask(const OffThreadTask&) = delete;
    OffThreadTask& operator=(const OffThreadTask&) = delete;

    // Starts work on a worker thread. When it ends, finished runs on the user-interface thread, then the
    // continuation it returned. Work that throws is logged and gives no continuation. Only while not busy.
    void start(Work work, Continuation finished);
    bool busy() const { return m_busy; }
    // The running computation's continuation, and its finished, will not run.
    void cancel();

private:
    struct Delivery;
    static int deliver(void* data);
    void join();

    std::thread m_thread;
    // The number of the current run, read and written on the user-interface thread only.
    std::shared_ptr<unsigned> m_run = std::make_shared<unsigned>(0);
    bool m_busy = false;
};

} // namespace zoobrix
