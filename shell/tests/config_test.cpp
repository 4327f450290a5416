#include "config.h"
#include "content_policy.h"

#include <gtest/gtest.h>

using namespace vdz;

TEST(Config, HoldsTheCompiledInValues) {
    const auto built = build_config();
    ASSERT_TRUE(built.ok()) << built.error();
    const Config& c = *built;
    EXPECT_EQ(c.product_name, "Vididezida");
    EXPECT_EQ(c.executable_name, "vididezida");
    EXPECT_EQ(c.version, "0.14.1");
    EXPECT_TRUE(c.identifier.ends_with(".vididezida"));
    EXPECT_EQ(c.description, "Duredivoru clinique local — aucune donnée ne quitte l'appareil");
    EXPECT_EQ(c.window_label, "main");
    EXPECT_EQ(c.window_page, "index.html");
    EXPECT_EQ(c.window_title, "Duredivoru");
    EXPECT_EQ(c.window_width, 1280);
    EXPECT_EQ(c.window_height, 800);
    EXPECT_EQ(c.min_width, 900);
    EXPECT_EQ(c.min_height, 600);
    ASSERT_EQ(c.update_endpoints.size(), 1u);
    EXPECT_TRUE(c.update_endpoints[0].starts_with("https://"));
    EXPECT_TRUE(c.update_endpoints[0].ends_with("/vididezida/latest.json"));
    EXPECT_EQ(c.update_public_key.size(), 152u);
    ASSERT_EQ(c.script_hashes.size(), injected_scripts().size());
    EXPECT_EQ(c.content_security_policy, policy_with_hashes(kContentSecurityPolicy, c.script_hashes));
}

TEST(Config, RefusesABrokenConfiguration) {
    Config c = *build_config();
    Config bad_version = c;
    bad_version.version = "0.14";
    Config bad_key = c;
    bad_key.update_public_key = "bm90IGEga2V5";
    Config no_endpoint = c;
    no_endpoint.update_endpoints.clear();
    EXPECT_FALSE(check_config(bad_version).ok());
    EXPECT_FALSE(check_config(bad_key).ok());
    EXPECT_FALSE(check_config(no_endpoint).ok());
    EXPECT_TRUE(check_config(c).ok());
}
