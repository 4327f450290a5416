#pragma once
// The shell's two own commands. Writing is limited to a few text types so that the page can never write an
// executable, a script or a configuration file anywhere on the machine.
#include "result.h"

#include <string>
#include <string_view>

namespace vdz {

inline constexpr std::string_view kRefusedExtension = "chemin refusé : extension non autorisée à l'écriture";

// The extension of the path's last component after its last dot; empty for none. A last component that
// begins with its only dot, "..", or an extension that is not valid UTF-8 count as none.
std::string path_extension(std::string_view path);

// True when the extension, lower-cased in ASCII, is txt, svg, csv or json.
bool chemin_autorise(std::string_view path);

// True when the file system gives metadata for the path (links followed); false on any error.
bool chemin_existe(const std::string& path);

// Replaces the file with contenu, atomically: a temporary file in the same folder is written, flushed to disk
// and renamed over the target, so a crash or a full disk never leaves the last good copy half written.
// Errors are the system's own text.
Status ecrire_fichier_texte(const std::string& path, std::string_view contenu);

} // namespace vdz
