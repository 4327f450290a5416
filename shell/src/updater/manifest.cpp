/*
 * Reads the release manifest JSON in three steps that the updater calls in order. manifest_version
 * pulls out and validates just the version. names_package tells whether the platform and packaging
 * pair has an entry at all. parse_manifest builds the full Release for that pair. Each step parses
 * the text again with exceptions off, so malformed JSON becomes an error or false instead of a
 * throw, and text_field is the shared reader for their string fields.
 */
#include "manifest.h"

#include "version.h"

#include <nlohmann/json.hpp>

namespace vdz {

// Chosen at compile time from the target architecture; any other architecture yields
// "linux-unknown", which is then looked up in "platforms" like any other key.
std::string current_platform() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-unknown";
#endif
}

// A missing or null field is an error only when required; otherwise it reads as an empty string,
// so a "date" written as null and one left out give the same Release. A present field of any other
// JSON type, such as a number, is an error even when optional.
static Result<std::string> text_field(const nlohmann::json& obj, const char* name, bool required) {
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) {
        if (required)
            return Error{std::string("manifeste invalide : champ « ") + name + " » manquant"};
        return std::string();
    }
    if (!it->is_string())
        return Error{std::string("manifeste invalide : champ « ") + name + " » non textuel"};
    return it->get<std::string>();
}

Result<std::string> manifest_version(std::string_view text) {
    // With a null callback and allow_exceptions false, bad JSON yields a discarded value rather
    // than throwing; a valid document that is not an object, such as an array, is refused as well.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Error{"manifeste invalide : JSON attendu"};
    auto version = text_field(doc, "version", true);
    if (!version)
        return version;
    if (!parse_version(*version))
        return Error{"manifeste invalide : version « " + *version + " »"};
    return version;
}

// Checks presence only: an entry whose package value is not an object still returns true here and
// is then refused by parse_manifest, so a caller can tell "nothing for this system" from "broken
// entry".
bool names_package(std::string_view text, std::string_view platform, std::string_view packaging) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return false;
    const auto platforms = doc.find("platforms");
    if (platforms == doc.end() || !platforms->is_object())
        return false;
    const auto entry = platforms->find(std::string(platform));
    return entry != platforms->end() && entry->is_object() && entry->contains(std::string(packaging));
}

Result<Release> parse_manifest(std::string_view text, std::string_view platform, std::string_view packaging) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Error{"manifeste invalide : JSON attendu"};
    Release r;
    // Keeps the whole received text, not just the selected platform's part.
    r.raw_json = std::string(text);
    auto version = text_field(doc, "version", true);
    if (!version)
        return Error{version.error()};
    if (!parse_version(*version))
        return Error{"manifeste invalide : version « " + *version + " »"};
    r.version = *version;
    // Both optional fields are read before either is checked; when both are malformed, the date
    // error is the one reported.
    auto date = text_field(doc, "date", false);
    auto notes = text_field(doc, "notes", false);
    if (!date)
        return Error{date.error()};
    if (!notes)
        return Error{notes.error()};
    r.date = *date;
    r.notes = *notes;

    const auto platforms = doc.find("platforms");
    if (platforms == doc.end() || !platforms->is_object())
        return Error{"manifeste invalide : champ « platforms » manquant"};
    const auto entry = platforms->find(std::string(platform));
    // One message covers four cases: no entry for the platform, an entry that is not an object, no
    // key for the packaging, or a packaging value that is not an object.
    if (entry == platforms->end() || !entry->is_object() || !entry->contains(std::string(packaging)) ||
        !(*entry)[std::string(packaging)].is_object())
        return Error{"aucun paquet pour " + std::string(platform) + " (" + std::string(packaging) + ")"};
    const auto& package = (*entry)[std::string(packaging)];
    // The url error is reported ahead of the signature error when both fields are bad.
    auto url = text_field(package, "url", true);
    auto signature = text_field(package, "signature", true);
    if (!url)
        return Error{url.error()};
    if (!signature)
        return Error{signature.error()};
    // Packages come over HTTPS only: the signature protects the bytes, TLS keeps the address honest too.
    if (url->rfind("https://", 0) != 0)
        return Error{"adresse de paquet refusée (HTTPS exigé) : " + *url};
    r.url = *url;
    r.signature = *signature;
    return r;
}

} // namespace vdz
