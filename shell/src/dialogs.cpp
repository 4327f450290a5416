/*
 * Turns bridge commands into native file choosers and GTK message boxes, and answers each
 * command's Reply only when the user closes the dialog. show_chooser hands a heap Pending holding
 * the completion to the chooser's response signal; on_chooser_response takes it over, runs it and
 * releases the chooser. Message boxes follow the same pattern with a heap MessageBox. The window
 * pointer is captured by every registered command, so it must outlive the bridge's use of them.
 */
#include "dialogs.h"

#include "glib_ptr.h"
#include "paths.h"

namespace vdz {
namespace {

// A heap holder for the completion, because a std::function cannot travel as a signal's gpointer;
// the response handler frees it.
struct Pending {
    std::function<void(GtkFileChooser*, bool accepted)> done;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer user_data) {
    // Taking ownership frees the Pending once done returns. Any response other than accept,
    // including dismissing the chooser, is reported as not accepted.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(user_data));
    pending->done(GTK_FILE_CHOOSER(dialog), response == GTK_RESPONSE_ACCEPT);
    g_object_unref(dialog); // the reference taken when the dialog was shown
}

void show_chooser(GtkFileChooserNative* chooser, std::function<void(GtkFileChooser*, bool)> done) {
    g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), new Pending{std::move(done)});
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Each entry gives a display name and a list of extensions; the extension pdf becomes the patterns
// *.pdf and *.PDF. Anything but an array is ignored and leaves the chooser unfiltered.
void add_filters(GtkFileChooser* chooser, const Json& filters) {
    if (!filters.is_array())
        return;
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f["name"].get<std::string>().c_str());
        for (const auto& ext : f["extensions"]) {
            const std::string pattern = "*." + ext.get<std::string>();
            // Case-insensitive match without relying on the portal: add the upper-case pattern too.
            gtk_file_filter_add_pattern(filter, pattern.c_str());
            GCharPtr upper(g_ascii_strup(pattern.c_str(), -1));
            gtk_file_filter_add_pattern(filter, upper.get());
        }
        gtk_file_chooser_add_filter(chooser, filter); // takes the floating reference
    }
}

// The member when it is present and a string. A missing or non-string member yields fallback, so a
// wrong type is not an error here.
std::string text_arg(const Json& args, const char* name, const char* fallback) {
    const auto it = args.find(name);
    return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}
// True only for a member that is a boolean true; an absent, null or differently typed member
// counts as false.
bool bool_arg(const Json& args, const char* name) {
    const auto it = args.find(name);
    return it != args.end() && it->is_boolean() && it->get<bool>();
}

std::string chooser_path(GtkFileChooser* chooser) {
    GCharPtr name(gtk_file_chooser_get_filename(chooser));
    return name ? name.get() : "";
}

// Replies null when cancelled, a path string for a single selection, and an array of paths when
// multiple is set. Filters are skipped when choosing a folder.
void open_dialog(GtkWindow* parent, const Json& args, Reply reply) {
    const bool directory = bool_arg(args, "directory");
    const bool multiple = bool_arg(args, "multiple");
    const std::string title = text_arg(args, "title", directory ? "Choisir un dossier" : "Ouvrir");
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title.c_str(), parent,
        directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
    if (const auto start = text_arg(args, "defaultPath", ""); !start.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start.c_str());
    if (!directory)
        add_filters(GTK_FILE_CHOOSER(chooser), args.value("filters", Json()));
    show_chooser(chooser, [reply, multiple](GtkFileChooser* c, bool accepted) {
        if (!accepted)
            return reply(Json(nullptr));
        if (!multiple)
            return reply(Json(chooser_path(c)));
        Json list = Json::array();
        // The list and its strings are owned here: each string is copied into the JSON before
        // g_slist_free_full releases them.
        GSList* files = gtk_file_chooser_get_filenames(c);
        for (GSList* f = files; f != nullptr; f = f->next)
            list.push_back(static_cast<const char*>(f->data));
        g_slist_free_full(files, g_free);
        reply(std::move(list));
    });
}

// An absolute default path such as /tmp/notes/journal.txt opens the chooser in /tmp/notes and
// proposes journal.txt as the name. A relative one only proposes a name in the chooser's own
// folder.
void configure_save(GtkFileChooser* chooser, const std::string& default_path) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (default_path.empty())
        return;
    if (path_is_absolute(default_path)) {
        gtk_file_chooser_set_current_folder(chooser, path_dirname(default_path).c_str());
        gtk_file_chooser_set_current_name(chooser, path_basename(default_path).c_str());
    } else {
        gtk_file_chooser_set_current_name(chooser, default_path.c_str());
    }
}

void save_dialog(GtkWindow* parent, const Json& args, Reply reply) {
    const std::string title = text_arg(args, "title", "Enregistrer");
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    configure_save(GTK_FILE_CHOOSER(chooser), text_arg(args, "defaultPath", ""));
    add_filters(GTK_FILE_CHOOSER(chooser), args.value("filters", Json()));
    show_chooser(chooser, [reply](GtkFileChooser* c, bool accepted) {
        reply(accepted ? Json(chooser_path(c)) : Json(nullptr));
    });
}

// Carries the reply to the response handler; question selects a boolean answer instead of null.
struct MessageBox {
    Reply reply;
    bool question;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer user_data) {
    // Yes and OK count as agreement, and any other response, such as closing the box, answers
    // false. A box that is not a question always answers null.
    std::unique_ptr<MessageBox> box(static_cast<MessageBox*>(user_data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (box->question)
        box->reply(Json(response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK));
    else
        box->reply(Json(nullptr));
}

void message_box(GtkWindow* parent, const Json& args, Reply reply, GtkButtonsType buttons, bool question) {
    // The page's text goes through a "%s" format, so percent signs in it are shown as written
    // rather than read as directives.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, buttons, "%s",
                                               text_arg(args, "message", "").c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), text_arg(args, "title", "").c_str());
    auto* box = new MessageBox{std::move(reply), question};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), box);
    gtk_widget_show(dialog);
}

} // namespace

// The same save setup as dialog.save, without filters. The suggested name may be an absolute path,
// which then also sets the starting folder.
void ask_save_path(GtkWindow* parent, const std::string& title, const std::string& suggested_name,
                   std::function<void(std::optional<std::string>)> done) {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    configure_save(GTK_FILE_CHOOSER(chooser), suggested_name);
    show_chooser(chooser, [done](GtkFileChooser* c, bool accepted) {
        done(accepted ? std::optional<std::string>(chooser_path(c)) : std::nullopt);
    });
}

// Without a window nothing is registered and an error is returned. Open and save share one
// argument list. Message, ask and confirm share another and differ only in their buttons and in
// whether the answer is a boolean.
Status register_dialog_service(Bridge& bridge, GtkWindow* parent) {
    if (parent == nullptr)
        return Error{"service de dialogue : pas de fenêtre"};
    const std::vector<ArgSpec> chooser_args{{"title", Arg::OptionalText},
                                            {"defaultPath", Arg::OptionalText},
                                            {"directory", Arg::OptionalBool},
                                            {"multiple", Arg::OptionalBool},
                                            {"filters", Arg::OptionalFilters}};
    bridge.add("dialog.open", chooser_args,
               [parent](const Json& a, Reply r) { open_dialog(parent, a, std::move(r)); });
    bridge.add("dialog.save", chooser_args,
               [parent](const Json& a, Reply r) { save_dialog(parent, a, std::move(r)); });
    const std::vector<ArgSpec> box_args{{"message", Arg::Text}, {"title", Arg::OptionalText}};
    bridge.add("dialog.message", box_args, [parent](const Json& a, Reply r) {
        message_box(parent, a, std::move(r), GTK_BUTTONS_OK, false);
    });
    bridge.add("dialog.ask", box_args, [parent](const Json& a, Reply r) {
        message_box(parent, a, std::move(r), GTK_BUTTONS_YES_NO, true);
    });
    bridge.add("dialog.confirm", box_args, [parent](const Json& a, Reply r) {
        message_box(parent, a, std::move(r), GTK_BUTTONS_OK_CANCEL, true);
    });
    return ok_status();
}

} // namespace vdz
