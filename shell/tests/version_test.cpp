/*
 * Checks parse_version and compare_versions against semantic-version precedence; each case is
 * compared in both directions, so the order must flip sign when the operands swap.
 */
#include "updater/version.h"

#include <gtest/gtest.h>

using namespace vdz;

TEST(Version, ComparesBySemanticPrecedence) {
    struct Case {
        const char *a, *b;
        int order;
    } cases[] = {
        {"0.14.1", "0.14.1", 0},
        {"0.14.2", "0.14.1", 1},
        {"0.15.0", "0.14.9", 1},
        {"1.0.0", "0.99.99", 1},
        {"0.14.10", "0.14.9", 1},
        {"0.14.1", "0.14.1+build.7", 0},
        {"0.15.0-beta", "0.14.1", 1},
        {"0.14.1-rc.1", "0.14.1", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-rc.1", "1.0.0-beta.11", 1},
    };
    for (const auto& c : cases) {
        const auto a = parse_version(c.a), b = parse_version(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(compare_versions(*a, *b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compare_versions(*b, *a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(Version, RefusesMalformedVersions) {
    // Rejected forms include too few or too many fields, a leading v, zero-padded numbers, empty
    // or zero-padded pre-release identifiers, an empty build suffix, a leading space and non-ASCII
    // characters.
    for (const char* bad : {"", "0.14", "0.14.1.2", "v0.14.1", "01.2.3", "0.14.x", "0.14.1-", "0.14.1-a..b",
                            "0.14.1-01", "0.14.1+", " 0.14.1", "-1.0.0", "0.14.1-é"})
        EXPECT_FALSE(parse_version(bad)) << bad;
}
