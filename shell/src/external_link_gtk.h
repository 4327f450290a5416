#pragma once
// The command ouvrir_lien_externe {url}: the desktop's default program opens a checked https: or mailto: address.
#include "bridge.h"

#include <gtk/gtk.h>

namespace vdz {

void register_external_link_command(Bridge& bridge, GtkWindow* window);

} // namespace vdz
