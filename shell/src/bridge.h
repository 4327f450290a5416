#pragma once
// The command bridge, free of GTK. The page posts {cmd, args}; every message gets exactly one answer.
//
// Message:  {"cmd": "<name>", "args": {<named arguments>}}     ("args" may be omitted when empty)
// Answer:   a JSON value, or an error text (the page's promise rejects with it).
//
// Order of checks, each answered with its own text:
//   malformed message            -> "message invalide : ..."
//   name not registered          -> "commande inconnue : <cmd>"
//   not in the window's table    -> "opération non permise : <cmd>"
//   argument missing / bad type  -> "argument invalide : <name>"  (the command does not run)
//
// Commands (full shapes in permissions.cpp and the handlers' registration):
//   chemin_existe          {chemin: string}                    -> boolean
//   ouvrir_lien_externe    {url: string}  (https: or mailto: only) -> null | error text
//   retirer_ancienne_sauvegarde {chemin: string} (a backup named after a patient) -> null | error text
//   ecrire_fichier_texte   {chemin: string, contenu: string}   -> null | error text
//   dialog.open            {title?, directory?: bool, multiple?: bool, defaultPath?, filters?: [{name,
//   extensions}]}
//                                                              -> string | string[] | null
//   dialog.save            {title?, defaultPath?, filters?}    -> string | null
//   path.join|path.resolve {parts: string[]}                   -> string
//   path.normalize|dirname|extname|is_absolute {path}          -> string (bool for is_absolute)
//   path.basename          {path, ext?}                        -> string
//   path.resolve_directory {directory}                         -> string
//   app.version|name|identifier|shell_version|packaging|multiple_windows  -> string (bool)
//   event.listen {event} -> id; event.unlisten {event, id}; event.emit {event, payload?};
//   event.emit_to {target, event, payload?}
//   window.inner_size|outer_size|inner_position|outer_position|scale_factor|monitors|is_focused|is_maximized|
//   title|theme, window.toggle_maximize, webview.size|position|print|toggle_devtools
//   updater.check -> null | {rid, version, currentVersion, date, body, rawJson};
//   updater.download|install|download_and_install {rid}; resources.close {rid}
#include "result.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vdz {

using Json = nlohmann::json;
using Reply = std::function<void(Result<Json>)>;
// A handler answers through reply, now or later (dialogs answer when the user closes them).
using Handler = std::function<void(const Json& args, Reply reply)>;

enum class Arg { Text, OptionalText, OptionalBool, Integer, TextList, OptionalAny, OptionalFilters };

struct ArgSpec {
    std::string name;
    Arg kind;
};

class Bridge {
public:
    void add(std::string name, std::vector<ArgSpec> args, Handler handler);
    [[nodiscard]] bool has(std::string_view name) const;

    // Parses, checks and runs one message from the window; reply is called exactly once.
    void dispatch(std::string_view window_label, std::string_view message, const Reply& reply) const;
    // The same for a message already read into JSON (its arguments are moved, never copied: a file's text may be
    // large).
    void dispatch_json(std::string_view window_label, Json message, const Reply& reply) const;

private:
    struct Command {
        std::vector<ArgSpec> args;
        Handler handler;
    };
    std::map<std::string, Command, std::less<>> commands_;
};

// The JSON text of an answer. Texts from the file system (a chosen file's name) need not be UTF-8: their
// invalid bytes become U+FFFD instead of failing the answer.
std::string answer_json(const Json& value);

// The first argument that is missing or of the wrong kind, or empty when all match.
std::string first_bad_argument(const Json& args, const std::vector<ArgSpec>& expected);

} // namespace vdz
