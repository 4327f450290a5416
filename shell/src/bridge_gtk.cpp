#include "bridge_gtk.h"

#include "glib_ptr.h"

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

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer user_data) {
    const auto* binding = static_cast<const Binding*>(user_data);
    JSCContext* context = jsc_value_get_context(value);
    const Reply answer = make_reply(reply, context);
    if (!binding->is_interface_document())
        return answer(Error{kForeignDocument}), TRUE;
    GCharPtr json(jsc_value_is_object(value) ? jsc_value_to_json(value, 0) : nullptr);
    binding->bridge->dispatch(*binding->window_label, json ? json.get() : "null", answer);
    return TRUE;
}

} // namespace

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
