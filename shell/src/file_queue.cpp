/*
 * Each run call heap-allocates a Job and pushes it to a one-thread GLib pool. run_job fills the
 * Job's result on that thread, then an idle source passes it to the default main context, where
 * answer_on_main calls reply and frees the Job.
 */
#include "file_queue.h"

#include <memory>

namespace vdz {
namespace {

struct Job {
    FileQueue::Work work;
    Reply reply;
    std::optional<Result<Json>> result;
};

gboolean answer_on_main(gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    job->reply(std::move(*job->result));
    return G_SOURCE_REMOVE;
}

void run_job(gpointer data, gpointer) {
    auto* job = static_cast<Job*>(data);
    try {
        // A std::exception thrown by work becomes an Error text, so result is always set before
        // answer_on_main dereferences it.
        job->result.emplace(job->work());
    } catch (const std::exception& e) {
        job->result.emplace(Error{std::string("erreur interne : ") + e.what()});
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, answer_on_main, job, nullptr);
}

} // namespace

FileQueue::FileQueue() {
    // One thread, not exclusive to this pool: it exists only while there is work.
    pool_ = g_thread_pool_new(run_job, nullptr, 1, FALSE, nullptr);
}

FileQueue::~FileQueue() {
    g_thread_pool_free(pool_, FALSE, TRUE);
}

void FileQueue::run(Work work, Reply reply) {
    g_thread_pool_push(pool_, new Job{std::move(work), std::move(reply), std::nullopt}, nullptr);
}

} // namespace vdz
