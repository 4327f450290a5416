#pragma once
// File commands run on one thread of their own, in the order they arrive, and answer through the main loop: a
// large write or a slow disk never holds the window, and two writes to one path still land in arrival order.
#include "bridge.h"

#include <functional>
#include <glib.h>

namespace vdz {

class FileQueue {
public:
    FileQueue();
    // Waits for the commands already queued: a write under way when the window closes still completes.
    ~FileQueue();
    FileQueue(const FileQueue&) = delete;
    FileQueue& operator=(const FileQueue&) = delete;

    using Work = std::function<Result<Json>()>;
    // Runs work on the queue's thread; reply is called with its result on the default main context.
    void run(Work work, Reply reply);

private:
    GThreadPool* pool_;
};

} // namespace vdz
