/*
 * Reads the desktop's colour-scheme preference from the settings portal over a private session-bus
 * connection and maps it to a theme name. read_portal_color_scheme opens and registers the
 * connection, call sends one blocking request, and unwrap_uint32 peels variants off the reply
 * until it reaches the number.
 */
#include "theme.h"

#include <cstdlib>
#include <dbus/dbus.h>
#include <memory>

namespace vdz {

std::string theme_name(std::optional<std::uint32_t> portal_color_scheme) {
    // An empty optional never equals 1, so no answer and any other value, such as 0 or 2, give
    // "light".
    return portal_color_scheme == 1u ? "dark" : "light";
}

namespace {

struct ConnectionCloser {
    // libdbus requires a private connection to be closed before its last reference is dropped.
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using MessagePtr = std::unique_ptr<DBusMessage, MessageUnref>;

// The reply is a variant, itself wrapping a variant for the older Read method; unwrap down to the uint32.
std::optional<std::uint32_t> unwrap_uint32(DBusMessageIter* iter) {
    // At most four variant layers are peeled. A reply of variant, variant, uint32 returns on the
    // third pass; any other type, or deeper nesting, gives nullopt.
    for (int depth = 0; depth < 4; ++depth) {
        const int type = dbus_message_iter_get_arg_type(iter);
        if (type == DBUS_TYPE_UINT32) {
            dbus_uint32_t value = 0;
            dbus_message_iter_get_basic(iter, &value);
            return value;
        }
        if (type != DBUS_TYPE_VARIANT)
            return std::nullopt;
        DBusMessageIter inner;
        dbus_message_iter_recurse(iter, &inner);
        *iter = inner;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> call(DBusConnection* bus, const char* method, int timeout_ms) {
    MessagePtr msg(dbus_message_new_method_call("org.freedesktop.portal.Desktop",
                                                "/org/freedesktop/portal/desktop",
                                                "org.freedesktop.portal.Settings", method));
    if (!msg)
        return std::nullopt;
    const char* ns = "org.freedesktop.appearance";
    const char* key = "color-scheme";
    dbus_message_append_args(msg.get(), DBUS_TYPE_STRING, &ns, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
    DBusError err;
    dbus_error_init(&err);
    // Blocks for at most timeout_ms. An error reply, such as an unknown ReadOne on an older
    // portal, sets err and yields nullopt.
    MessagePtr reply(dbus_connection_send_with_reply_and_block(bus, msg.get(), timeout_ms, &err));
    if (dbus_error_is_set(&err)) {
        dbus_error_free(&err);
        return std::nullopt;
    }
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply.get(), &iter))
        return std::nullopt;
    return unwrap_uint32(&iter);
}

} // namespace

std::optional<std::uint32_t> read_portal_color_scheme(int timeout_ms) {
    DBusError err;
    dbus_error_init(&err);
    // A private connection so closing it never disturbs a shared one used elsewhere in the process. The
    // address is read at each call (libdbus's own session-bus lookup remembers the first address it saw).
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::unique_ptr<DBusConnection, ConnectionCloser> bus(address != nullptr
                                                              ? dbus_connection_open_private(address, &err)
                                                              : dbus_bus_get_private(DBUS_BUS_SESSION, &err));
    if (dbus_error_is_set(&err) || !bus) {
        dbus_error_free(&err);
        return std::nullopt;
    }
    // A connection opened from an address has not yet said hello to the bus, which it must do
    // before making calls; dbus_bus_get_private already does this.
    if (address != nullptr && !dbus_bus_register(bus.get(), &err)) {
        dbus_error_free(&err);
        return std::nullopt;
    }
    // Keeps a lost bus from ending the process, which a connection from dbus_bus_get_private would
    // otherwise do.
    dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
    // ReadOne is tried first; Read is the fallback when it gives no number.
    if (auto v = call(bus.get(), "ReadOne", timeout_ms))
        return v;
    return call(bus.get(), "Read", timeout_ms);
}

} // namespace vdz
