#pragma once
// lance_test_maj: the hidden update self-test, started when VIDIDEZIDA_TEST_MAJ names a report file. It
// checks, downloads, verifies and installs like the settings would, writes one line to the report and ends
// the program:
//   "aucune" (0) · "installee <version>" (0) · "erreur <text>" (1) · report path refused or not creatable
//   (2).
#include "updater/updater.h"

#include <functional>
#include <string>

namespace vdz {

// Runs on the main loop; finish gets the exit status once everything is written.
void lance_test_maj(const std::string& report_path, UpdaterSettings settings,
                    std::function<void(int)> finish);

} // namespace vdz
