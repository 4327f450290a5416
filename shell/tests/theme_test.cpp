/*
 * Tests the mapping from the portal's colour-scheme value to a theme name and the reading of that
 * value over D-Bus. A private test bus is started, a FakePortal registers on it and answers
 * ReadOne or Read, and a worker thread calls read_portal_color_scheme while the test thread pumps
 * the default GLib main context so the portal's handlers run. Without a bus or a portal the read
 * gives no value, which maps to light.
 */
#include "theme.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace vdz;

TEST(Theme, PortalValueToName) {
    // Only 1 maps to dark; 2, 0 and no value all give light.
    EXPECT_EQ(theme_name(1u), "dark");
    EXPECT_EQ(theme_name(2u), "light");
    EXPECT_EQ(theme_name(0u), "light");
    EXPECT_EQ(theme_name(std::nullopt), "light");
}

TEST(Theme, NoSessionBusMeansNoAnswer) {
    // Pointing the session bus address at a socket path that does not exist makes the read fail
    // within its 200 timeout and give no value.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vididezida-bus", 1);
    EXPECT_EQ(read_portal_color_scheme(200), std::nullopt);
    EXPECT_EQ(theme_name(read_portal_color_scheme(200)), "light");
}

#include <future>
#include <gio/gio.h>

namespace {

// A stand-in for the desktop portal on a private session bus: answers the colour-scheme setting with `value`,
// through ReadOne, or only through the older Read (which wraps the value in one more variant).
class FakePortal {
public:
    // Registers the Settings interface at the portal object path, then asks the bus daemon for the
    // portal's well-known name so readers addressing that name reach this object; any error on the
    // way becomes a test failure, not an abort.
    FakePortal(guint32 value, bool read_one) : value_(value), read_one_(read_one) {
        GError* error = nullptr;
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.portal.Settings'>"
            "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='v' direction='out'/></method>"
            "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='v' direction='out'/></method></interface></node>",
            &error);
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        static const GDBusInterfaceVTable vtable{&FakePortal::on_call, nullptr, nullptr, {}};
        // Passing this as user data lets on_call read value_ and read_one_, so the portal must
        // stay alive while it is registered.
        registration_ = g_dbus_connection_register_object(
            bus_, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, this, nullptr, &error);
        g_dbus_node_info_unref(info);
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, &error);
        if (reply)
            g_variant_unref(reply);
        if (error)
            ADD_FAILURE() << error->message;
        g_clear_error(&error);
    }
    ~FakePortal() {
        g_dbus_connection_unregister_object(bus_, registration_);
        g_object_unref(bus_);
    }

private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* invocation, gpointer self_ptr) {
        auto* self = static_cast<FakePortal*>(self_ptr);
        const gchar *ns = nullptr, *key = nullptr;
        // Any namespace or key other than the appearance colour-scheme gets a NotFound error,
        // whichever method was called.
        g_variant_get(params, "(&s&s)", &ns, &key);
        if (g_strcmp0(ns, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0)
            return g_dbus_method_invocation_return_dbus_error(invocation,
                                                              "org.freedesktop.portal.Error.NotFound", "no");
        GVariant* value = g_variant_new_uint32(self->value_);
        // With read_one_ false, ReadOne answers UnknownMethod, so the reader must fall back to
        // Read to get a value.
        if (g_strcmp0(method, "ReadOne") == 0) {
            if (!self->read_one_)
                return g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no");
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", g_variant_new_variant(value)));
    }
    guint32 value_;
    bool read_one_;
    GDBusConnection* bus_ = nullptr;
    guint registration_ = 0;
};

// Reads the portal on another thread while this one serves the fake portal.
std::optional<std::uint32_t> read_while_serving() {
    // The async read waits on the bus, so this thread keeps iterating the main context, where the
    // fake portal's handlers are dispatched, until the result is ready; otherwise the call would
    // wait on an answer never sent.
    auto result = std::async(std::launch::async, [] { return read_portal_color_scheme(2000); });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        g_main_context_iteration(nullptr, FALSE);
    return result.get();
}

} // namespace

TEST(Theme, ReadsTheColourSchemeFromTheDesktopPortal) {
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);
    EXPECT_EQ(read_while_serving(), std::nullopt) << "no portal on the bus";
    struct Case {
        guint32 value;
        bool read_one;
        const char* theme;
    } cases[] = {
        {1, true, "dark"}, {2, true, "light"}, {0, true, "light"}, {1, false, "dark"}, {2, false, "light"}};
    for (const auto& c : cases) {
        // Each case builds its own portal, unregistered when it goes out of scope at the end of
        // the iteration.
        FakePortal portal(c.value, c.read_one);
        EXPECT_EQ(theme_name(read_while_serving()), c.theme)
            << c.value << (c.read_one ? " ReadOne" : " Read");
    }
    g_test_dbus_down(bus);
    g_object_unref(bus);
}
