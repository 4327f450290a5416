#include "bridge_gtk.h"

#include "glib_ptr.h"

#include <cmath>
#include <cstdint>

namespace vdz {
namespace {

struct Binding {
    const Bridge* bridge;
    const std::string* window_label;
    DocumentCheck is_interface_document;
};

// Answers the page once: a JSON value or a rejection with the error text. The reply object is kept alive by
// its own reference until then, however late the handler answers (dialogs).
Reply make_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
    // Built in place and never copied: its destructor answers a reply that nobody answered.
    struct State {
        WebKitScriptMessageReply* reply;
        JSCContext* context;
        bool answered = false;
        State(WebKitScriptMessageReply* r, JSCContext* c)
            : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State() {
            if (!answered)
                webkit_script_message_reply_return_error_message(reply, "réponse perdue");
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        }
    };
    auto state = std::make_shared<State>(reply, context);
    return [state](Result<Json> result) {
        if (state->answered)
            return;
        state->answered = true;
        if (!result) {
            webkit_script_message_reply_return_error_message(state->reply, result.error().c_str());
            return;
        }
        const std::string text = answer_json(result.value());
        GObjectPtr<JSCValue> value(jsc_value_new_from_json(state->context, text.c_str()));
        webkit_script_message_reply_return_value(state->reply, value.get());
    };
}

// Deeper messages are refused: commands take flat arguments.
constexpr int kMaxMessageDepth = 32;

// The message read straight from the script value, without a JSON text in between: a file's text of 100 MB is
// converted once instead of serialised, parsed and copied on the window's thread.
Result<Json> json_of(JSCValue* value, int depth) {
    if (depth > kMaxMessageDepth)
        return Error{"message invalide : imbrication trop profonde"};
    if (jsc_value_is_null(value) || jsc_value_is_undefined(value))
        return Json(nullptr);
    if (jsc_value_is_boolean(value))
        return Json(bool(jsc_value_to_boolean(value)));
    if (jsc_value_is_number(value)) {
        const double d = jsc_value_to_double(value);
        if (!std::isfinite(d))
            return Json(nullptr);
        // Whole numbers stay integers (command handles, counts), as a JSON parser would read them.
        if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            return Json(static_cast<std::int64_t>(d));
        return Json(d);
    }
    if (jsc_value_is_string(value)) {
        // As bytes with their length: a NUL inside the text must reach the checks, not cut the text short
        // ("/etc/passwd\0x" would otherwise arrive as "/etc/passwd").
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
        std::string text(data ? data : "", data ? size : 0);
        if (bytes)
            g_bytes_unref(bytes);
        return Json(std::move(text));
    }
    if (jsc_value_is_array(value)) {
        GObjectPtr<JSCValue> length(jsc_value_object_get_property(value, "length"));
        const auto n = static_cast<guint>(jsc_value_to_int32(length.get()));
        Json list = Json::array();
        for (guint i = 0; i < n; ++i) {
            GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(value, i));
            auto converted = json_of(item.get(), depth + 1);
            if (!converted)
                return converted;
            list.push_back(std::move(converted).value());
        }
        return list;
    }
    if (jsc_value_is_object(value) && !jsc_value_is_function(value)) {
        Json object = Json::object();
        gchar** names = jsc_value_object_enumerate_properties(value);
        for (gchar** name = names; name != nullptr && *name != nullptr; ++name) {
            GObjectPtr<JSCValue> member(jsc_value_object_get_property(value, *name));
            if (jsc_value_is_undefined(member.get()))
                continue;
            auto converted = json_of(member.get(), depth + 1);
            if (!converted) {
                g_strfreev(names);
                return converted;
            }
            object[*name] = std::move(converted).value();
        }
        g_strfreev(names);
        return object;
    }
    return Error{"message invalide : valeur non transmissible"};
}

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer user_data) {
    const auto* binding = static_cast<const Binding*>(user_data);
    JSCContext* context = jsc_value_get_context(value);
    const Reply answer = make_reply(reply, context);
    if (!binding->is_interface_document())
        return answer(Error{kForeignDocument}), TRUE;
    auto message = message_json(value);
    if (!message)
        return answer(Error{message.error()}), TRUE;
    binding->bridge->dispatch_json(*binding->window_label, std::move(message).value(), answer);
    return TRUE;
}

} // namespace

Result<Json> message_json(JSCValue* value) {
    return json_of(value, 0);
}

void attach_bridge(WebKitUserContentManager* manager, const Bridge* bridge, const std::string* window_label,
                   DocumentCheck is_interface_document) {
    auto* binding = new Binding{bridge, window_label, std::move(is_interface_document)};
    g_signal_connect_data(
        manager, "script-message-with-reply-received::vididezida", G_CALLBACK(on_message_with_reply), binding,
        [](gpointer p, GClosure*) { delete static_cast<Binding*>(p); }, GConnectFlags(0));
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName,
                                                                           nullptr);
}

} // namespace vdz
