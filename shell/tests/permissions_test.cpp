/*
 * Pins the main window's permission table: every command listed must be allowed for the window
 * labelled main, anything else refused, and no other window label gets any. The test list and
 * main_window_permissions() are also compared by count, so adding an entry to the table without a
 * test row fails the first test.
 */
#include "permissions.h"

#include <gtest/gtest.h>
#include <string>

using namespace vdz;

TEST(Permissions, EveryRowOfTheMainWindowTableIsAllowed) {
    const char* rows[] = {"chemin_existe",
                          "ecrire_fichier_texte",
                          "ouvrir_lien_externe",
                          "retirer_ancienne_sauvegarde",
                          "dialog.open",
                          "dialog.save",
                          "updater.check",
                          "updater.download",
                          "updater.install",
                          "updater.download_and_install",
                          "path.join",
                          "path.normalize",
                          "path.resolve",
                          "path.resolve_directory",
                          "path.basename",
                          "path.dirname",
                          "path.extname",
                          "path.is_absolute",
                          "resources.close",
                          "event.listen",
                          "event.unlisten",
                          "event.emit",
                          "event.emit_to",
                          "app.version",
                          "app.name",
                          "app.identifier",
                          "app.shell_version",
                          "app.packaging",
                          "app.multiple_windows",
                          "window.inner_size",
                          "window.outer_size",
                          "window.inner_position",
                          "window.outer_position",
                          "window.scale_factor",
                          "window.monitors",
                          "window.is_focused",
                          "window.is_maximized",
                          "window.title",
                          "window.theme",
                          "window.toggle_maximize",
                          "webview.size",
                          "webview.position",
                          "webview.print",
                          "webview.toggle_devtools"};
    for (const char* row : rows)
        EXPECT_TRUE(is_permitted("main", row)) << row;
    // With every row allowed, an equal count of 44 means the table holds exactly these names,
    // provided it has no duplicates.
    EXPECT_EQ(main_window_permissions().size(), std::size(rows)) << "the table grew without a test row";
}

// Matching is exact: other case, a trailing space or a bare prefix such as "path" or "updater" is
// refused.
TEST(Permissions, EverythingElseIsRefused) {
    const char* refused[] = {"dialog.message",
                             "dialog.ask",
                             "dialog.confirm",
                             "window.close",
                             "window.set_size",
                             "window.set_position",
                             "window.create",
                             "window.set_min_size",
                             "window.center",
                             "window.destroy",
                             "shell.execute",
                             "fs.read_file",
                             "",
                             "CHEMIN_EXISTE",
                             "chemin_existe ",
                             "path",
                             "updater"};
    for (const char* op : refused)
        EXPECT_FALSE(is_permitted("main", op)) << op;
}

// Any label other than main, including the empty one, is refused every command in the main table.
TEST(Permissions, OtherWindowsHaveNoPermissions) {
    for (auto row : main_window_permissions()) {
        EXPECT_FALSE(is_permitted("second", row)) << row;
        EXPECT_FALSE(is_permitted("", row)) << row;
    }
}
