/*
 * Runs a configuration builder on its own thread with an 8 MiB (8,388,608 byte) stack and returns
 * what it produced.
 */
#include "startup.h"

#include <cstring>
#include <pthread.h>

namespace vdz {
namespace {

struct Job {
    const std::function<Result<Config>()>* build;
    std::optional<Result<Config>> result;
};

void* run(void* arg) {
    auto* job = static_cast<Job*>(arg);
    try {
        // Exceptions become an Error here, because one escaping the thread function would end the
        // process.
        job->result.emplace((*job->build)());
    } catch (const std::exception& e) {
        job->result.emplace(Error{std::string("configuration : ") + e.what()});
    }
    return nullptr;
}

} // namespace

Result<Config> build_on_large_stack(const std::function<Result<Config>()>& build) {
    constexpr std::size_t kStack = std::size_t{8} * 1024 * 1024;
    Job job{&build, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int err = pthread_attr_setstacksize(&attr, kStack);
    pthread_t thread;
    if (err == 0)
        err = pthread_create(&thread, &attr, run, &job);
    // pthread_create has already copied the attributes, so they can be destroyed before the join.
    // job and build stay valid because the join waits for the thread.
    pthread_attr_destroy(&attr);
    if (err != 0)
        return Error{std::string("configuration : fil de construction impossible : ") + std::strerror(err)};
    pthread_join(thread, nullptr);
    if (!job.result)
        return Error{"configuration : construction interrompue"};
    return std::move(*job.result);
}

} // namespace vdz
