/*
 * Checks that build_on_large_stack runs the builder on a thread other than the caller's, with a
 * stack of at least 8 MiB, and hands back its value, its returned error, or a thrown exception
 * turned into an error with a fixed prefix.
 */
#include "startup.h"

#include <gtest/gtest.h>
#include <pthread.h>

using namespace vdz;

TEST(Startup, BuildsOnAThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    bool other_thread = false;
    const pthread_t main_thread = pthread_self();
    auto result = build_on_large_stack([&]() -> Result<Config> {
        pthread_attr_t attr;
        // Reads the stack size of the thread actually running the builder.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        other_thread = !pthread_equal(pthread_self(), main_thread);
        Config c;
        c.version = "1.2.3";
        return c;
    });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->version, "1.2.3");
    EXPECT_TRUE(other_thread);
    EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(Startup, PassesFailuresBack) {
    auto failed = build_on_large_stack([]() -> Result<Config> { return Error{"cassé"}; });
    EXPECT_EQ(failed.error(), "cassé");
    auto thrown = build_on_large_stack([]() -> Result<Config> { throw std::runtime_error("exception"); });
    EXPECT_EQ(thrown.error(), "configuration : exception");
}
