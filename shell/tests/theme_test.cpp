#include "theme.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace vdz;

TEST(Theme, PortalValueToName) {
  EXPECT_EQ(theme_name(1u), "dark");
  EXPECT_EQ(theme_name(2u), "light");
  EXPECT_EQ(theme_name(0u), "light");
  EXPECT_EQ(theme_name(std::nullopt), "light");
}

TEST(Theme, NoSessionBusMeansNoAnswer) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vididezida-bus", 1);
  EXPECT_EQ(read_portal_color_scheme(200), std::nullopt);
  EXPECT_EQ(theme_name(read_portal_color_scheme(200)), "light");
}
