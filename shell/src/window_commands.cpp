/*
 * Registers bridge operations for the main GTK window and its WebKit view. Read-only queries
 * report size, position, monitors, focus, title and theme as JSON. Three actions maximize the
 * window, print the view and toggle developer tools. Every handler captures the window or view
 * pointer, so both must outlive the bridge's use of these operations.
 */
#include "window_commands.h"

#include "glib_ptr.h"
#include "theme.h"

namespace vdz {
namespace {

Json size_json(int w, int h) {
    return Json{{"width", w}, {"height", h}};
}
Json point_json(int x, int y) {
    return Json{{"x", x}, {"y", y}};
}

// One entry per monitor of the window's display, with its geometry, the model string as name
// (empty when unknown) and the integer scale factor.
Json monitors(GtkWindow* window) {
    Json list = Json::array();
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        GdkRectangle g;
        gdk_monitor_get_geometry(m, &g);
        const char* model = gdk_monitor_get_model(m);
        list.push_back(Json{{"name", model ? model : ""},
                            {"x", g.x},
                            {"y", g.y},
                            {"width", g.width},
                            {"height", g.height},
                            {"scale", gdk_monitor_get_scale_factor(m)}});
    }
    return list;
}

} // namespace

void register_window_commands(Bridge& bridge, GtkWindow* window, WebKitWebView* view) {
    // Wraps a no-argument getter as a handler that replies with its result; bridge is captured by
    // reference and used only for the add calls made during this registration.
    auto query = [&bridge](const char* name, std::function<Json()> get) {
        bridge.add(name, {}, [get](const Json&, Reply r) { r(get()); });
    };
    query("window.inner_size", [window] {
        GtkAllocation a;
        // The inner size is the allocation of the window's single child, not the window's own
        // size.
        gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(window)), &a);
        return size_json(a.width, a.height);
    });
    query("window.outer_size", [window] {
        int w = 0, h = 0;
        gtk_window_get_size(window, &w, &h);
        return size_json(w, h);
    });
    query("window.inner_position", [window] {
        int x = 0, y = 0;
        // Reports the origin in root-window coordinates, or (0,0) when the window has no GdkWindow
        // yet.
        if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window)))
            gdk_window_get_origin(g, &x, &y);
        return point_json(x, y);
    });
    query("window.outer_position", [window] {
        int x = 0, y = 0;
        gtk_window_get_position(window, &x, &y);
        return point_json(x, y);
    });
    query("window.scale_factor", [window] { return Json(gtk_widget_get_scale_factor(GTK_WIDGET(window))); });
    query("window.monitors", [window] { return monitors(window); });
    query("window.is_focused", [window] { return Json(bool(gtk_window_is_active(window))); });
    query("window.is_maximized", [window] { return Json(bool(gtk_window_is_maximized(window))); });
    query("window.title", [window] {
        const char* t = gtk_window_get_title(window);
        return Json(t ? t : "");
    });
    query("window.theme", [] { return Json(theme_name(read_portal_color_scheme())); });
    query("webview.size", [view] {
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(view), &a);
        return size_json(a.width, a.height);
    });
    query("webview.position", [view] {
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(view), &a);
        return point_json(a.x, a.y);
    });
    bridge.add("window.toggle_maximize", {}, [window](const Json&, Reply r) {
        // Chooses by the current state, so two calls return the window to how it started.
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
        r(Json(nullptr));
    });
    bridge.add("webview.print", {}, [view, window](const Json&, Reply r) {
        // Answer first: the print dialog runs its own loop until the user closes it.
        r(Json(nullptr));
        GObjectPtr<WebKitPrintOperation> op(webkit_print_operation_new(view));
        webkit_print_operation_run_dialog(op.get(), window);
    });
    bridge.add("webview.toggle_devtools", {}, [view](const Json&, Reply r) {
        WebKitSettings* settings = webkit_web_view_get_settings(view);
        // Developer extras are switched on before the inspector is touched and stay on afterwards.
        webkit_settings_set_enable_developer_extras(settings, TRUE);
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
        // The inspector has a web view only while it is open, so this closes an open inspector and
        // shows a closed one.
        if (webkit_web_inspector_get_web_view(inspector) != nullptr)
            webkit_web_inspector_close(inspector);
        else
            webkit_web_inspector_show(inspector);
        r(Json(nullptr));
    });
}

} // namespace vdz
