#pragma once
// Downloads the page starts (error journal, PNG image, event timeline): the native save dialog chooses where,
// then WebKit writes the file. Cancelling the dialog cancels the download.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vdz {

void handle_downloads(WebKitWebContext* context, GtkWindow* parent);

} // namespace vdz
