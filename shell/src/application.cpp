#include "application.h"

#include "app_commands.h"
#include "asset_table.h"
#include "bridge_gtk.h"
#include "content_policy.h"
#include "dialogs.h"
#include "downloads.h"
#include "events.h"
#include "external_link_gtk.h"
#include "file_commands.h"
#include "file_queue.h"
#include "glib_ptr.h"
#include "navigation.h"
#include "scheme_handler.h"
#include "self_test.h"
#include "updater/updater_commands.h"
#include "window_commands.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace vdz {

Result<Options> parse_options(int argc, char** argv, const char* data_dir_env) {
    Options o;
    if (data_dir_env != nullptr && data_dir_env[0] != '\0')
        o.data_dir = data_dir_env;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--automation")
            o.automation = true;
        else if (arg.rfind("--data-dir=", 0) == 0)
            o.data_dir = arg.substr(11);
        else
            return Error{"option inconnue : " + arg};
    }
    if (o.data_dir.empty())
        o.data_dir = std::string(g_get_user_data_dir()) + "/vididezida";
    return o;
}

namespace {

struct App {
    const Config* config;
    Options options;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* context = nullptr;
    Bridge bridge;
    std::unique_ptr<FileQueue> files = std::make_unique<FileQueue>();
    std::unique_ptr<EventHub> events;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<UpdaterCommands> updater_commands;
    bool trace_startup = false;
    gint64 last_termination = 0;
    unsigned recent_terminations = 0;
    // Closing: asked once, then allowed once the page has written what waited (or the wait ran out).
    bool closing = false;
    bool close_allowed = false;
    guint close_timeout = 0;
};

// Milliseconds since this process started (its start time from /proc, so exec and library loading count).
double ms_since_process_start() {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (f == nullptr)
        return -1;
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* p = std::strrchr(buf, ')');
    if (p == nullptr)
        return -1;
    unsigned long long start_ticks = 0;
    // Field 22 (starttime); after ')' come fields 3..; skip 19 of them.
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &start_ticks) != 1)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double start_ms = 1000.0 * double(start_ticks) / double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - start_ms;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer user_data) {
    auto* app = static_cast<App*>(user_data);
    // Traced at every load: the first gives the start-up time, later ones show the interface loaded again.
    if (event == WEBKIT_LOAD_FINISHED && app->trace_startup)
        std::fprintf(stderr, "vididezida: page chargée %.0f ms après le lancement\n", ms_since_process_start());
}

// The window shows the interface and nothing else. blob: and data: addresses (how the page offers files) become
// downloads, never documents; every other navigation, and every new window, is refused before anything loads.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    switch (decide_navigation(uri ? uri : "")) {
    case Navigation::Allow:
        return FALSE;
    case Navigation::Download:
        webkit_policy_decision_download(decision);
        return TRUE;
    case Navigation::Refuse:
        break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// The web process died (a crash, a message too deep for it, the system reclaiming memory): without this the window
// would stay blank for ever. Said on standard error and the interface loaded again; its records are on disk.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer user_data) {
    auto* app = static_cast<App*>(user_data);
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "arrêt brutal"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "mémoire épuisée"
                                                                            : "arrêt demandé";
    const gint64 now = g_get_monotonic_time();
    // Several terminations in a row mean the interface itself brings it down: wait longer each time rather than
    // spin.
    app->recent_terminations = now - app->last_termination < 60 * G_USEC_PER_SEC ? app->recent_terminations + 1 : 1;
    app->last_termination = now;
    const guint delay_ms = app->recent_terminations <= 1 ? 0 : std::min(30000u, 1000u << std::min(app->recent_terminations, 5u));
    std::fprintf(stderr, "vididezida: processus de la page terminé (%s) ; l'interface est rechargée\n", why);
    const std::string page = std::string(kScheme) + "://" + kAppHost + "/" + app->config->window_page;
    if (delay_ms == 0) {
        webkit_web_view_load_uri(view, page.c_str());
        return;
    }
    g_timeout_add(delay_ms, [](gpointer p) -> gboolean {
        auto* a = static_cast<App*>(p);
        const std::string again = std::string(kScheme) + "://" + kAppHost + "/" + a->config->window_page;
        webkit_web_view_load_uri(a->view, again.c_str());
        return G_SOURCE_REMOVE;
    }, app);
}

// Turns off what would let the page reach the network behind the content security policy's back: DNS prefetching,
// preconnection (from <link rel=preconnect> and from hovering or clicking a link), prefetching. Hyperlink auditing
// (<a ping>) has no switch left in this WebKit (its setting does nothing): the policy's connect-src governs it,
// which the shell's loopback test checks.
void close_side_channels(WebKitSettings* settings) {
    webkit_settings_set_enable_dns_prefetching(settings, FALSE);
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        const std::string id = webkit_feature_get_identifier(feature);
        if (id == "LinkPreconnect" || id == "LinkDNSPrefetch" || id == "LinkPreconnectEarlyHints" ||
            id == "LinkPrefetch")
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer user_data) {
    return static_cast<App*>(user_data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer user_data) {
    auto* app = static_cast<App*>(user_data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, app->config->executable_name.c_str());
    webkit_application_info_set_version(info, 0, 14, 1);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), app);
}

void on_destroy(GtkWidget*, gpointer) {
    gtk_main_quit();
}

// Closing the window. The interface holds a save back until the typing pauses and writes the backup a little after
// the last change, so a window closed at once could drop the last keystrokes: it is asked to write what waits, and
// the window goes when it answers, or after a few seconds whatever it does (a page that hangs never keeps it open).
constexpr guint kCloseWaitMs = 5000;
constexpr const char* kBeforeCloseScript =
    "const flush = globalThis.__vididezidaAvantFermeture;"
    "if (typeof flush === 'function') await flush();"
    "return true;";

void finish_closing(App* app) {
    if (app->close_allowed)
        return;
    app->close_allowed = true;
    if (app->close_timeout != 0) {
        g_source_remove(app->close_timeout);
        app->close_timeout = 0;
    }
    gtk_widget_destroy(GTK_WIDGET(app->window));
}

void on_page_written(GObject* view, GAsyncResult* result, gpointer user_data) {
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
        g_object_unref(value);
    if (error != nullptr) {
        std::fprintf(stderr, "vididezida: écriture avant fermeture : %s\n", error->message);
        g_error_free(error);
    }
    finish_closing(static_cast<App*>(user_data));
}

gboolean on_close_wait_over(gpointer user_data) {
    auto* app = static_cast<App*>(user_data);
    app->close_timeout = 0;
    std::fprintf(stderr, "vididezida: la page n'a pas répondu avant la fermeture\n");
    finish_closing(app);
    return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer user_data) {
    auto* app = static_cast<App*>(user_data);
    if (app->close_allowed)
        return FALSE;
    if (app->closing)
        return TRUE;
    app->closing = true;
    app->close_timeout = g_timeout_add(kCloseWaitMs, on_close_wait_over, app);
    webkit_web_view_call_async_javascript_function(app->view, kBeforeCloseScript, -1, nullptr, nullptr, nullptr,
                                                   nullptr, on_page_written, app);
    return TRUE;
}

// The file commands: paths are checked here, the file system is touched on the file queue's thread.
void register_own_commands(Bridge& bridge, FileQueue& queue) {
    bridge.add("chemin_existe", {{"chemin", Arg::Text}}, [&queue](const Json& a, Reply r) {
        std::string path = a["chemin"].get<std::string>();
        if (const auto refusal = path_refusal(path); !refusal.empty())
            return r(Error{std::string(refusal)});
        queue.run([path = std::move(path)]() -> Result<Json> { return Json(chemin_existe(path)); }, std::move(r));
    });
    bridge.add("ecrire_fichier_texte", {{"chemin", Arg::Text}, {"contenu", Arg::Text}},
               [&queue](const Json& a, Reply r) {
                   queue.run(
                       [path = a["chemin"].get<std::string>(),
                        text = a["contenu"].get<std::string>()]() -> Result<Json> {
                           const auto status = ecrire_fichier_texte(path, text);
                           if (!status)
                               return Error{status.error()};
                           return Json(nullptr);
                       },
                       std::move(r));
               });
    bridge.add("retirer_ancienne_sauvegarde", {{"chemin", Arg::Text}}, [&queue](const Json& a, Reply r) {
        queue.run(
            [path = a["chemin"].get<std::string>()]() -> Result<Json> {
                const auto status = retirer_ancienne_sauvegarde(path);
                if (!status)
                    return Error{status.error()};
                return Json(nullptr);
            },
            std::move(r));
    });
}

UpdaterSettings updater_settings(const Config& config) {
    return UpdaterSettings{config.update_endpoints, config.update_public_key,
                           config.update_ca_file,   config.version,
                           current_platform(),      installation_of_process(g_getenv("APPIMAGE"))};
}

// Registers the dialog service, then the updater service; then starts the self-test when asked.
Status set_up(App& app) {
    if (auto s = register_dialog_service(app.bridge, app.window); !s)
        return s;
    auto updater = Updater::create(updater_settings(*app.config));
    if (!updater)
        return Error{"service de mise à jour : " + updater.error()};
    app.updater = std::move(updater).value();
    if (auto s = register_updater_service(app.bridge, app.updater.get(), app.updater_commands); !s)
        return s;

    // Read once; unset means no self-test and no network at all.
    if (const char* report = g_getenv("VIDIDEZIDA_TEST_MAJ"); report != nullptr) {
        auto* job = new std::pair<std::string, UpdaterSettings>(report, updater_settings(*app.config));
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer p) -> gboolean {
                std::unique_ptr<std::pair<std::string, UpdaterSettings>> j(
                    static_cast<std::pair<std::string, UpdaterSettings>*>(p));
                lance_test_maj(j->first, j->second, [](int status) {
                    std::fflush(nullptr);
                    // WebKit's helper processes end with us; nothing else needs tearing down.
                    _exit(status);
                });
                return G_SOURCE_REMOVE;
            },
            job, nullptr);
    }
    return ok_status();
}

} // namespace

int run_application(const Config& config, const Options& options) {
    App app;
    app.config = &config;
    app.options = options;
    app.trace_startup = g_getenv("VIDIDEZIDA_TRACE_DEMARRAGE") != nullptr;

    if (auto folder = prepare_private_folder(options.data_dir); !folder) {
        std::fprintf(stderr, "vididezida: dossier de données %s inutilisable : %s\n", options.data_dir.c_str(),
                     folder.error().c_str());
        return 1;
    }
    const std::string cache_dir = options.data_dir + "/cache";
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", options.data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    app.context = context.get();
    webkit_web_context_set_cache_model(app.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (options.automation) {
        webkit_web_context_set_automation_allowed(app.context, TRUE);
        g_signal_connect(app.context, "automation-started", G_CALLBACK(on_automation_started), &app);
    }
    register_app_scheme(app.context, embedded_assets(), config.content_security_policy);

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    for (const auto& script : injected_scripts()) {
        WebKitUserScript* user_script =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), user_script);
        webkit_user_script_unref(user_script);
    }
    attach_bridge(content.get(), &app.bridge, &config.window_label,
                  [&app] { return app.view != nullptr && is_interface_address(webkit_web_view_get_uri(app.view) ?: ""); });

    app.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context,
                                            "user-content-manager", content.get(),
                                            "is-controlled-by-automation", options.automation, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(app.view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    close_side_channels(settings);
    g_signal_connect(app.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(app.view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(app.view, "load-changed", G_CALLBACK(on_load_changed), &app);
    g_signal_connect(app.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &app);

    app.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(app.window, config.window_title.c_str());
    gtk_window_set_default_size(app.window, config.window_width, config.window_height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(app.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_widget_set_name(GTK_WIDGET(app.window), config.window_label.c_str());
    gtk_container_add(GTK_CONTAINER(app.window), GTK_WIDGET(app.view));
    g_signal_connect(app.window, "destroy", G_CALLBACK(on_destroy), nullptr);
    g_signal_connect(app.window, "delete-event", G_CALLBACK(on_delete_event), &app);
    handle_downloads(app.context, app.window);

    // The application's own commands and the services that need no window.
    register_own_commands(app.bridge, *app.files);
    register_app_commands(app.bridge, config,
                          packaging_name(installation_of_process(g_getenv("APPIMAGE")).packaging));
    register_path_commands(app.bridge, config);
    app.events = std::make_unique<EventHub>([view = app.view](const std::string& script) {
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
    });
    register_event_commands(app.bridge, *app.events, config.window_label);
    register_window_commands(app.bridge, app.window, app.view);
    register_external_link_command(app.bridge, app.window);

    if (auto s = set_up(app); !s) {
        std::fprintf(stderr, "vididezida: démarrage interrompu : %s\n", s.error().c_str());
        return 1;
    }

    const std::string page = std::string(kScheme) + "://" + kAppHost + "/" + config.window_page;
    webkit_web_view_load_uri(app.view, page.c_str());
    gtk_widget_show_all(GTK_WIDGET(app.window));
    gtk_main();
    return 0;
}

} // namespace vdz
