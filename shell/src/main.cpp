// Vididezida: the desktop shell of Duredivoru. Builds its configuration, opens the window and runs the loop.
#include "application.h"
#include "startup.h"

#include <cstdio>
#include <gtk/gtk.h>

int main(int argc, char** argv) {
    auto config = vdz::build_on_large_stack(&vdz::build_config);
    if (!config) {
        std::fprintf(stderr, "vididezida: %s\n", config.error().c_str());
        return 101;
    }
    auto options = vdz::parse_options(argc, argv, g_getenv("VIDIDEZIDA_DATA_DIR"));
    if (!options) {
        std::fprintf(stderr, "vididezida: %s\n", options.error().c_str());
        return 2;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(
            stderr,
            "Aucun affichage graphique n'est disponible : Vididezida ne peut pas ouvrir sa fenêtre ici.\n");
        return 1;
    }
    return vdz::run_application(*config, *options);
}
