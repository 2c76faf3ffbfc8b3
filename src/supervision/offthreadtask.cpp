#include "supervision/offthreadtask.h"

#include "base/glibptr.h"
#include "base/log.h"
#include "platform/handlerguard.h"

#include <glib.h>
#include <stdexcept>

namespace zoobrix {

// What the worker hands to the main loop.
struct OffThreadTask::Delivery
{
    OffThreadTask* task;
    std::shared_ptr<unsigned> run; // the task's run counter, kept alive for the check
    unsigned number;               // the run this delivery belongs to
    Continuation finished;
    Continuation next;
};

OffThreadTask::~OffThreadTask()
{
    cancel();
    join();
}

void OffThreadTask::join()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void OffThreadTask::cancel()
{
    ++*m_run;
    m_busy = false;
}

void OffThreadTask::start(Work work, Continuation finished)
{
    if (m_busy) {
        throw std::logic_error("a task off the window's thread is still running");
    }
    join();
    m_busy = true;
    auto delivery = std::make_unique<Delivery>(Delivery{this, m_run, ++*m_run, std::move(finished), {}});
    m_thread = std::thread([work = std::move(work), delivery = std::move(delivery)]() mutable {
        try {
            delivery->next = work();
        } catch (...) {
            logHandlerFailure("a task off the window's thread");
        }
        // Always through an idle source of the main loop, never here, even when no thread runs the loop.
        const GSourcePtr source(g_idle_source_new());
        g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
        g_source_set_callback(source.get(), &OffThreadTask::deliver, delivery.release(),
                              [](void* data) { delete static_cast<Delivery*>(data); });
        g_source_attach(source.get(), g_main_context_default());
    });
}

int OffThreadTask::deliver(void* data)
{
    auto& delivery = *static_cast<Delivery*>(data);
    if (*delivery.run != delivery.number) {
        return G_SOURCE_REMOVE; // cancelled, or the task is gone
    }
    delivery.task->m_busy = false;
    guarded("the end of a task off the window's thread", [&delivery] {
        if (delivery.finished) {
            delivery.finished();
        }
        if (delivery.next) {
            delivery.next();
        }
    });
    return G_SOURCE_REMOVE;
}

} // namespace zoobrix
