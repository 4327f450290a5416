#include "external_link_gtk.h"

#include "external_link.h"
#include "glib_ptr.h"

#include <gio/gio.h>

namespace vdz {
namespace {

struct Launch {
    Reply reply;
};

void on_launched(GObject*, GAsyncResult* result, gpointer user_data) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(user_data));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
        const std::string text = error ? error->message : "aucun programme";
        g_clear_error(&error);
        return launch->reply(Error{"ouverture impossible : " + text});
    }
    launch->reply(Json(nullptr));
}

} // namespace

void register_external_link_command(Bridge& bridge, GtkWindow* window) {
    bridge.add("ouvrir_lien_externe", {{"url", Arg::Text}}, [window](const Json& a, Reply r) {
        auto checked = checked_external_link(a["url"].get<std::string>());
        if (!checked)
            return r(Error{checked.error()});
        // The desktop's handler for the scheme, started by GIO with the address as one argument: no shell, no
        // command line built from the address. Asynchronous, so a slow portal never holds the window.
        GObjectPtr<GdkAppLaunchContext> context(
            gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(window))));
        g_app_info_launch_default_for_uri_async(checked->c_str(), G_APP_LAUNCH_CONTEXT(context.get()), nullptr,
                                                on_launched, new Launch{std::move(r)});
    });
}

} // namespace vdz
