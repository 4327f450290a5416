#pragma once
// The shell's two own commands. Writing is limited to a few text types so that the page can never write an
// executable, a script or a configuration file anywhere on the machine.
#include "result.h"

#include <string>
#include <string_view>

namespace vdz {

inline constexpr std::string_view kRefusedExtension = "chemin refusé : extension non autorisée à l'écriture";
inline constexpr std::string_view kRefusedNul = "chemin refusé : caractère nul";
inline constexpr std::string_view kRefusedRelative = "chemin refusé : chemin absolu attendu";
inline constexpr std::string_view kRefusedNotNamedBackup = "chemin refusé : pas une ancienne sauvegarde nommée";

// Every file command takes an absolute path without NUL. A NUL would cut the path the system sees short of the one
// checked ("/etc/passwd\0x", "/x.sh\0.json"); a relative path would land in whatever folder the shell was started
// from. The refusal text, or empty when the path may be used.
std::string_view path_refusal(std::string_view path);

// The extension of the path's last component after its last dot; empty for none. A last component that
// begins with its only dot, "..", or an extension that is not valid UTF-8 count as none.
std::string path_extension(std::string_view path);

// True when the extension, lower-cased in ASCII, is txt, svg, csv or json.
bool chemin_autorise(std::string_view path);

// True when the file system gives metadata for the path (links followed); false on any error. The command
// refuses what path_refusal refuses before asking.
bool chemin_existe(const std::string& path);

// Replaces the file with contenu, atomically: a temporary file in the same folder is written, flushed to disk
// and renamed over the target, so a crash or a full disk never leaves the last good copy half written.
// The file is readable and writable by its owner only (0600; a replaced file keeps no more than its owner's read
// and write bits): backups and exports hold patient data, which other accounts must not read.
// Temporary files that an interrupted write of this program left in the folder are removed first.
// Errors are the system's own text.
Status ecrire_fichier_texte(const std::string& path, std::string_view contenu);

// Whether a temporary file name is one of ours: ".<target name>.vdz-XXXXXX" (any target), or the earlier form
// ".<target name>.XXXXXX" for this target name.
bool is_our_temporary_name(std::string_view entry, std::string_view target_name);

// Removes the temporary files of writes that were interrupted (their writer is gone: its lock on the file is
// free) from the folder. Live writes of another process keep theirs. The number removed.
int remove_stale_temporaries(const std::string& folder, std::string_view target_name);

// The shell's data folder (the web view's databases, the cache): created owner-only (0700), and narrowed to it when
// it exists with wider rights, so that the user's other accounts cannot read the records' files.
Status prepare_private_folder(const std::string& path);

// Whether a file name is that of a backup of earlier versions: "vididezida-" + slug + "-" + id tail + ".json".
bool is_named_backup_name(std::string_view name);

// Removes a backup file of earlier versions, which carried the patient's names. Only such names, only regular
// files (not links); a missing file is no failure.
Status retirer_ancienne_sauvegarde(const std::string& path);

} // namespace vdz
