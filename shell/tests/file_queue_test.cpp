#include "file_queue.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace vdz;

// Commands run away from the main loop's thread, one at a time and in arrival order, and every answer comes back
// on the main loop's thread in that order too.
TEST(FileQueue, RunsOffTheMainThreadInArrivalOrderAndAnswersOnTheMainLoop) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    const auto main_thread = std::this_thread::get_id();
    std::vector<int> ran, answered;
    bool off_main = true, on_main = true;
    {
        FileQueue queue;
        constexpr int kJobs = 40;
        for (int i = 0; i < kJobs; ++i) {
            queue.run(
                [&, i]() -> Result<Json> {
                    off_main = off_main && std::this_thread::get_id() != main_thread;
                    // Earlier jobs take longer: a pool running them side by side would finish them out of order.
                    std::this_thread::sleep_for(std::chrono::microseconds((kJobs - i) * 200));
                    ran.push_back(i);
                    if (i % 7 == 3)
                        return Error{"échec " + std::to_string(i)};
                    return Json(i);
                },
                [&, i](Result<Json> r) {
                    on_main = on_main && std::this_thread::get_id() == main_thread;
                    EXPECT_EQ(r.ok(), i % 7 != 3) << i;
                    answered.push_back(i);
                    if (answered.size() == kJobs)
                        g_main_loop_quit(loop);
                });
        }
        // The main loop stays free while they run: a timeout fires in between.
        bool ticked = false;
        g_timeout_add(1, [](gpointer p) -> gboolean { *static_cast<bool*>(p) = true; return G_SOURCE_REMOVE; }, &ticked);
        g_main_loop_run(loop);
        EXPECT_TRUE(ticked);
    }
    g_main_loop_unref(loop);
    std::vector<int> expected(40);
    for (int i = 0; i < 40; ++i)
        expected[i] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(answered, expected);
    EXPECT_TRUE(off_main);
    EXPECT_TRUE(on_main);
}
