#pragma once
// The window, its web view, the services, and the event loop.
#include "config.h"

#include <string>

namespace vdz {

struct Options {
    bool automation =
        false;            // allow WebKit automation (WebKitWebDriver); off unless asked on the command line
    std::string data_dir; // base folder of the web view's data; default $XDG_DATA_HOME/vididezida
};

// Parses --automation and --data-dir=<folder> (or VIDIDEZIDA_DATA_DIR); an error for anything else.
Result<Options> parse_options(int argc, char** argv, const char* data_dir_env);

// Runs until the window closes or the update self-test ends the program; the exit status.
int run_application(const Config& config, const Options& options);

} // namespace vdz
