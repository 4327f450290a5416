/*
 * Registers bridge commands that answer fixed application facts and path operations. Each app
 * command answers a value captured at registration, so later changes to the config or the
 * packaging text never reach the page; each path command passes its already checked arguments to a
 * path helper and answers the result as JSON.
 */
#include "app_commands.h"

#include "paths.h"

#include <glib.h>
#include <webkit2/webkit2.h>

namespace vdz {

void register_app_commands(Bridge& bridge, const Config& config, std::string packaging) {
    // Each constant command takes no arguments and answers a copy of the value captured here on
    // every call.
    auto constant = [&bridge](const char* name, Json value) {
        bridge.add(name, {}, [value](const Json&, Reply r) { r(value); });
    };
    constant("app.version", config.version);
    constant("app.name", config.product_name);
    constant("app.identifier", config.identifier);
    // The runtime WebKit library version, joined as major.minor.micro.
    constant("app.shell_version", std::to_string(webkit_get_major_version()) + "." +
                                      std::to_string(webkit_get_minor_version()) + "." +
                                      std::to_string(webkit_get_micro_version()));
    constant("app.packaging", std::move(packaging));
    constant("app.multiple_windows", false);
}

void register_path_commands(Bridge& bridge, const Config& config) {
    // Shared spec for the commands taking one text argument named path; the bridge rejects a
    // non-string before any handler runs, so the get calls below always read a string.
    const ArgSpec path{"path", Arg::Text};
    bridge.add("path.join", {{"parts", Arg::TextList}}, [](const Json& a, Reply r) {
        r(Json(path_join(a["parts"].get<std::vector<std::string>>())));
    });
    bridge.add("path.resolve", {{"parts", Arg::TextList}}, [](const Json& a, Reply r) {
        // Relative parts resolve against the process's current directory, and the glib-allocated
        // string is freed before replying.
        char* cwd = g_get_current_dir();
        const std::string result = path_resolve(a["parts"].get<std::vector<std::string>>(), cwd);
        g_free(cwd);
        r(Json(result));
    });
    bridge.add("path.normalize", {path},
               [](const Json& a, Reply r) { r(Json(path_normalize(a["path"].get<std::string>()))); });
    bridge.add("path.basename", {path, {"ext", Arg::OptionalText}}, [](const Json& a, Reply r) {
        // ext is optional: when it is absent or null, the suffix passed is empty.
        const auto ext =
            a.contains("ext") && a["ext"].is_string() ? a["ext"].get<std::string>() : std::string();
        r(Json(path_basename(a["path"].get<std::string>(), ext)));
    });
    bridge.add("path.dirname", {path},
               [](const Json& a, Reply r) { r(Json(path_dirname(a["path"].get<std::string>()))); });
    bridge.add("path.extname", {path},
               [](const Json& a, Reply r) { r(Json(path_extname(a["path"].get<std::string>()))); });
    bridge.add("path.is_absolute", {path},
               [](const Json& a, Reply r) { r(Json(path_is_absolute(a["path"].get<std::string>()))); });
    bridge.add("path.resolve_directory", {{"directory", Arg::Text}},
               [id = config.identifier](const Json& a, Reply r) {
                   // A failed lookup answers its error text instead of a path.
                   auto dir = resolve_directory(a["directory"].get<std::string>(), id);
                   if (!dir)
                       return r(Error{dir.error()});
                   r(Json(*dir));
               });
}

} // namespace vdz
