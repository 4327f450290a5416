/*
 * Holds named commands with their argument specs and runs page messages against them. dispatch
 * parses the text and passes the JSON to dispatch_json, which checks shape, name, window
 * permission and arguments in that order. It replies with an error at the first failure; otherwise
 * the handler takes over the reply.
 */
#include "bridge.h"

#include "permissions.h"

namespace vdz {

void Bridge::add(std::string name, std::vector<ArgSpec> args, Handler handler) {
    // Registering a name again replaces the earlier command.
    commands_[std::move(name)] = Command{std::move(args), std::move(handler)};
}

bool Bridge::has(std::string_view name) const {
    return commands_.find(name) != commands_.end();
}

static bool matches(const Json* value, Arg kind) {
    // A JSON null counts as a missing key, so optional kinds accept both and required kinds reject
    // both.
    const bool absent = value == nullptr || value->is_null();
    switch (kind) {
    case Arg::Text:
        return !absent && value->is_string();
    case Arg::OptionalText:
        return absent || value->is_string();
    case Arg::OptionalBool:
        return absent || value->is_boolean();
    case Arg::Integer:
        // Only integral JSON numbers pass: 3 passes, 3.5 does not.
        return !absent && value->is_number_integer();
    case Arg::OptionalAny:
        return true;
    case Arg::TextList:
        if (absent || !value->is_array())
            return false;
        for (const auto& item : *value)
            if (!item.is_string())
                return false;
        return true;
    case Arg::OptionalFilters:
        if (absent)
            return true;
        if (!value->is_array())
            return false;
        // Each filter must be an object with a text name and an array of texts under extensions;
        // other keys are not checked.
        for (const auto& f : *value) {
            if (!f.is_object() || !f.contains("name") || !f["name"].is_string() ||
                !f.contains("extensions") || !f["extensions"].is_array())
                return false;
            for (const auto& e : f["extensions"])
                if (!e.is_string())
                    return false;
        }
        return true;
    }
    return false;
}

std::string answer_json(const Json& value) {
    // Compact output (indent -1), with non-ASCII characters kept as they are.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string first_bad_argument(const Json& args, const std::vector<ArgSpec>& expected) {
    // Specs are checked in their listed order, and arguments the spec does not name are ignored.
    for (const auto& arg : expected) {
        const auto it = args.find(arg.name);
        if (!matches(it == args.end() ? nullptr : &*it, arg.kind))
            return arg.name;
    }
    return {};
}

void Bridge::dispatch(std::string_view window_label, std::string_view message, const Reply& reply) const {
    // Parsing without exceptions, so bad JSON yields a discarded value instead of throwing.
    Json parsed = Json::parse(message, nullptr, false);
    if (parsed.is_discarded())
        return reply(Error{"message invalide : objet {cmd, args} attendu"});
    dispatch_json(window_label, std::move(parsed), reply);
}

void Bridge::dispatch_json(std::string_view window_label, Json parsed, const Reply& reply) const {
    if (!parsed.is_object())
        return reply(Error{"message invalide : objet {cmd, args} attendu"});
    const auto cmd = parsed.find("cmd");
    if (cmd == parsed.end() || !cmd->is_string())
        return reply(Error{"message invalide : cmd manquant"});
    const std::string name = cmd->get<std::string>();
    Json args = Json::object();
    // A missing or null args becomes an empty object, so commands without arguments may omit it.
    if (const auto a = parsed.find("args"); a != parsed.end() && !a->is_null()) {
        if (!a->is_object())
            return reply(Error{"message invalide : args doit être un objet"});
        args = std::move(*a);
    }

    const auto command = commands_.find(name);
    if (command == commands_.end())
        return reply(Error{"commande inconnue : " + name});
    // Permission is checked only for registered names, so an unknown command always gets the
    // unknown-command answer.
    if (!is_permitted(window_label, name))
        return reply(Error{"opération non permise : " + name});
    if (auto bad = first_bad_argument(args, command->second.args); !bad.empty())
        return reply(Error{"argument invalide : " + bad});
    try {
        command->second.handler(args, reply);
    } catch (const std::exception& e) {
        // A handler that throws has not answered: answer for it rather than leave the promise pending.
        reply(Error{std::string("erreur interne : ") + e.what()});
    }
}

} // namespace vdz
