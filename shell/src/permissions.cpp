#include "permissions.h"

#include <algorithm>
#include <array>

namespace vdz {
namespace {

// No row moves, resizes, closes or creates a window, and the dialog service's message, ask and confirm
// boxes are left out: the interface draws its own.
constexpr std::array<std::string_view, 44> kMain{
    // own commands
    "chemin_existe", "ecrire_fichier_texte", "ouvrir_lien_externe", "retirer_ancienne_sauvegarde",
    // dialog service
    "dialog.open", "dialog.save",
    // updater service
    "updater.check", "updater.download", "updater.install", "updater.download_and_install",
    // paths
    "path.join", "path.normalize", "path.resolve", "path.resolve_directory", "path.basename", "path.dirname",
    "path.extname", "path.is_absolute",
    // resources
    "resources.close",
    // events
    "event.listen", "event.unlisten", "event.emit", "event.emit_to",
    // application
    "app.version", "app.name", "app.identifier", "app.shell_version", "app.packaging", "app.multiple_windows",
    // window and web view: state queries, maximise toggle, printing, developer tools
    "window.inner_size", "window.outer_size", "window.inner_position", "window.outer_position",
    "window.scale_factor", "window.monitors", "window.is_focused", "window.is_maximized", "window.title",
    "window.theme", "window.toggle_maximize", "webview.size", "webview.position", "webview.print",
    "webview.toggle_devtools"};

} // namespace

std::span<const std::string_view> main_window_permissions() {
    return kMain;
}

bool is_permitted(std::string_view window_label, std::string_view operation) {
    if (window_label != "main")
        return false;
    return std::find(kMain.begin(), kMain.end(), operation) != kMain.end();
}

} // namespace vdz
