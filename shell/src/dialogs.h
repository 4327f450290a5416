#pragma once
// The dialog service: native open, save and folder dialogs (GtkFileChooserNative, so the desktop portal's
// chooser is used where there is one). Message, ask and confirm boxes exist but the window may not call them.
#include "bridge.h"

#include <gtk/gtk.h>
#include <optional>
#include <string>

namespace vdz {

Status register_dialog_service(Bridge& bridge, GtkWindow* parent);

// Shows the native save dialog; done gets the chosen path, or nullopt when cancelled.
void ask_save_path(GtkWindow* parent, const std::string& title, const std::string& suggested_name,
                   std::function<void(std::optional<std::string>)> done);

} // namespace vdz
