/*
 * Routes each download the web context starts through the native save dialog. download-started
 * connects decide-destination, which keeps the download alive with its own reference until the
 * dialog answers, then sets the chosen file URI or cancels. The parent window pointer travels as
 * signal user data and must outlive the context.
 */
#include "downloads.h"

#include "dialogs.h"
#include "glib_ptr.h"

namespace vdz {
namespace {

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer user_data) {
    auto* parent = static_cast<GtkWindow*>(user_data);
    g_object_ref(download);
    ask_save_path(parent, "Enregistrer le fichier", suggested_filename ? suggested_filename : "",
                  [download](std::optional<std::string> path) {
                      if (!path) {
                          webkit_download_cancel(download);
                      } else {
                          // The user confirmed any replacement in the dialog.
                          webkit_download_set_allow_overwrite(download, TRUE);
                          // A path that GLib cannot turn into a file URI cancels the download
                          // rather than leaving it without a destination.
                          GCharPtr uri(g_filename_to_uri(path->c_str(), nullptr, nullptr));
                          if (uri)
                              webkit_download_set_destination(download, uri.get());
                          else
                              webkit_download_cancel(download);
                      }
                      g_object_unref(download);
                  });
    return TRUE; // decided asynchronously
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer user_data) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), user_data);
}

} // namespace

void handle_downloads(WebKitWebContext* context, GtkWindow* parent) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), parent);
}

} // namespace vdz
