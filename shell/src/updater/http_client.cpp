/*
 * Fetches an HTTPS body through libsoup and follows redirects by hand. get builds a Transfer
 * shared by every hop of one request, and fetch checks each address and sends it. on_sent either
 * starts the next hop or checks the status and announced length, then read_next and on_chunk read
 * the body into memory in 64 KiB chunks. Every path ends in Transfer::finish, which answers once.
 * The deadline and idle timers only cancel the shared cancellable, and finish turns the resulting
 * failure into a timeout message.
 */
#include "updater/http_client.h"

#include "glib_ptr.h"

#include <algorithm>

namespace vdz {

bool is_https_url(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr)
        return false;
    const bool ok = g_strcmp0(g_uri_get_scheme(uri), "https") == 0 && g_uri_get_host(uri) != nullptr &&
                    g_uri_get_host(uri)[0] != '\0';
    g_uri_unref(uri);
    return ok;
}

HttpClient::HttpClient(const std::string& ca_file, std::size_t max_bytes, ClientLimits limits)
    : max_bytes_(max_bytes), limits_(std::move(limits)) {
    // "timeout" bounds each network read and write: the idle timeout.
    session_ = soup_session_new_with_options("user-agent", "vididezida-maj", "timeout", limits_.idle_seconds, nullptr);
    // With a CA file, the session trusts only that file's anchors. If the file cannot be read, a
    // warning is logged and the session keeps its default database.
    if (!ca_file.empty()) {
        GError* error = nullptr;
        GTlsDatabase* db = g_tls_file_database_new(ca_file.c_str(), &error);
        if (db != nullptr) {
            soup_session_set_tls_database(session_, db);
            g_object_unref(db);
        } else {
            g_warning("update trust anchors unreadable: %s", error ? error->message : "?");
            g_clear_error(&error);
        }
    }
}

HttpClient::~HttpClient() {
    g_object_unref(session_);
}

// What one transfer shares across its redirects: its bounds, its deadline and its single answer.
struct HttpClient::Transfer {
    std::string first_url;
    std::string accept;
    std::size_t max_bytes = 0;
    std::string host; // where redirects may lead
    // One cancellable per transfer, shared by every hop, so either timer can stop whichever
    // operation is pending.
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    // GLib source ids, where 0 means no timer is armed.
    guint timer = 0;
    bool expired = false;
    unsigned idle_seconds = 30;
    guint idle_timer = 0;
    bool idle_expired = false;
    bool finished = false;
    Done done;

    // (Re)starts the wait for the next network event: a server that stops sending fails the transfer.
    void arm_idle(const std::shared_ptr<Transfer>& self) {
        if (idle_timer != 0)
            g_source_remove(idle_timer);
        // The timer holds only a weak pointer, heap-allocated and freed by the destroy notify, so
        // a pending timer never keeps a finished transfer alive.
        auto* weak = new std::weak_ptr<Transfer>(self);
        idle_timer = g_timeout_add_seconds_full(
            G_PRIORITY_DEFAULT, idle_seconds,
            [](gpointer p) -> gboolean {
                if (auto t = static_cast<std::weak_ptr<Transfer>*>(p)->lock()) {
                    // Cleared before the source removes itself, so finish does not try to remove
                    // an id that is already gone.
                    t->idle_timer = 0;
                    t->idle_expired = true;
                    g_cancellable_cancel(t->cancellable.get());
                }
                return G_SOURCE_REMOVE;
            },
            weak, [](gpointer p) { delete static_cast<std::weak_ptr<Transfer>*>(p); });
    }

    void finish(Result<std::vector<std::uint8_t>> result) {
        // Several paths can end one transfer; only the first answer counts.
        if (finished)
            return;
        finished = true;
        for (guint* t : {&timer, &idle_timer}) {
            if (*t != 0)
                g_source_remove(*t);
            *t = 0;
        }
        // A timer only cancels the pending send or read, whose error reports a cancellation. That
        // message is replaced here by the limit that was hit.
        if (!result && expired)
            result = Error{"délai dépassé pour " + first_url};
        else if (!result && idle_expired)
            result = Error{"plus rien reçu depuis " + std::to_string(idle_seconds) + " s de " + first_url};
        // done is moved out before it is called, so the Transfer no longer holds the callback or
        // anything it captures once the answer is given.
        auto answer = std::move(done);
        answer(std::move(result));
    }
};

// Uses the client's own byte cap and the default deadline of 1800 s.
void HttpClient::get(const std::string& url, const std::string& accept, Done done) {
    get(url, accept, TransferLimits{max_bytes_, TransferLimits{}.deadline_seconds}, std::move(done));
}

static std::string host_of(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr)
        return {};
    std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    g_uri_unref(uri);
    return host;
}

void HttpClient::get(const std::string& url, const std::string& accept, TransferLimits limits, Done done) {
    auto transfer = std::make_shared<Transfer>();
    transfer->first_url = url;
    transfer->accept = accept;
    // The smaller cap wins: a 1 MiB manifest limit on a client built for 512 MiB allows 1 MiB.
    transfer->max_bytes = std::min(limits.max_bytes, max_bytes_);
    transfer->host = limits_.redirect_host.empty() ? host_of(url) : limits_.redirect_host;
    transfer->done = std::move(done);
    transfer->idle_seconds = limits_.idle_seconds;
    auto* weak = new std::weak_ptr<Transfer>(transfer);
    // The overall deadline is set once here and spans every redirect and the whole body.
    transfer->timer = g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, limits.deadline_seconds,
        [](gpointer p) -> gboolean {
            if (auto t = static_cast<std::weak_ptr<Transfer>*>(p)->lock()) {
                t->timer = 0;
                t->expired = true;
                g_cancellable_cancel(t->cancellable.get());
            }
            return G_SOURCE_REMOVE;
        },
        weak, [](gpointer p) { delete static_cast<std::weak_ptr<Transfer>*>(p); });
    // Up to five redirects are followed. The count drops by one per hop, and a redirect that
    // arrives when it is 0 is refused.
    fetch(std::move(transfer), url, 5);
}

namespace {

// State of one hop. It is held through a raw pointer while an asynchronous call is pending, and
// the callback takes it back into a unique_ptr, so it is freed once no further call takes it.
struct Request {
    std::shared_ptr<HttpClient::Transfer> transfer;
    GObjectPtr<SoupMessage> message;
    GObjectPtr<GInputStream> stream;
    std::string url;
    int redirects_left;
    // Stays -1 when no length is to be checked; it is set only for an uncompressed body with a
    // Content-Length.
    goffset announced = -1;
    std::vector<std::uint8_t> body;
    // Lets the free callbacks start the next hop through the client's private fetch.
    std::function<void(std::shared_ptr<HttpClient::Transfer>, const std::string&, int)> refetch;

    void fail(std::string message) { transfer->finish(Error{std::move(message)}); }
};

constexpr gsize kChunk = 64 * 1024;

std::string too_large(const Request& req) {
    return "téléchargement refusé : plus de " + std::to_string(req.transfer->max_bytes) + " octets pour " + req.url;
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer user_data);

void read_next(std::unique_ptr<Request> req) {
    // Each read restarts the idle wait, so the limit applies between chunks rather than to the
    // whole body.
    req->transfer->arm_idle(req->transfer);
    GInputStream* stream = req->stream.get();
    GCancellable* cancellable = req->transfer->cancellable.get();
    g_input_stream_read_bytes_async(stream, kChunk, G_PRIORITY_DEFAULT, cancellable, on_chunk, req.release());
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer user_data) {
    std::unique_ptr<Request> req(static_cast<Request*>(user_data));
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (chunk == nullptr) {
        std::string text = error ? error->message : "erreur réseau";
        g_clear_error(&error);
        return req->fail("échec de la connexion à " + req->url + " : " + text);
    }
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
    // An empty chunk is the end of the stream. When a length was announced, a shorter body, such
    // as 900 bytes of 1000, fails.
    if (size == 0) {
        g_bytes_unref(chunk);
        if (req->announced >= 0 && req->announced != static_cast<goffset>(req->body.size()))
            return req->fail("téléchargement incomplet : " + std::to_string(req->body.size()) + " octets sur " +
                             std::to_string(req->announced));
        return req->transfer->finish(std::move(req->body));
    }
    // The body is held whole in memory: stop at the cap rather than let a server fill it.
    if (size > req->transfer->max_bytes - req->body.size()) {
        g_bytes_unref(chunk);
        return req->fail(too_large(*req));
    }
    req->body.insert(req->body.end(), data, data + size);
    g_bytes_unref(chunk);
    read_next(std::move(req));
}

void on_sent(GObject* source, GAsyncResult* result, gpointer user_data) {
    std::unique_ptr<Request> req(static_cast<Request*>(user_data));
    GError* error = nullptr;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (stream == nullptr) {
        std::string text = error ? error->message : "erreur réseau";
        g_clear_error(&error);
        return req->fail("échec de la connexion à " + req->url + " : " + text);
    }
    req->stream.reset(stream);
    SoupMessage* message = req->message.get();
    const guint status = soup_message_get_status(message);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    // Redirects reach this point because fetch turns off libsoup's own following.
    if (SOUP_STATUS_IS_REDIRECTION(status)) {
        const char* location = soup_message_headers_get_one(headers, "Location");
        if (location == nullptr || req->redirects_left <= 0)
            return req->fail("redirection refusée : " + req->url);
        GUri* target =
            g_uri_parse_relative(soup_message_get_uri(message), location, G_URI_FLAGS_NONE, nullptr);
        if (target == nullptr)
            return req->fail("redirection invalide : " + std::string(location));
        GCharPtr next(g_uri_to_string(target));
        const std::string host = g_uri_get_host(target) ? g_uri_get_host(target) : "";
        g_uri_unref(target);
        // The update server may move a file within itself, never hand the updater over to another host.
        if (g_ascii_strcasecmp(host.c_str(), req->transfer->host.c_str()) != 0)
            return req->fail("redirection refusée hors de " + req->transfer->host + " : " + next.get());
        // fetch checks the scheme again, so a redirect to plain http on the same host is still
        // refused.
        return req->refetch(req->transfer, next.get(), req->redirects_left - 1);
    }
    if (status != SOUP_STATUS_OK)
        return req->fail("réponse HTTP " + std::to_string(status) + " pour " + req->url);
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
        const goffset announced = soup_message_headers_get_content_length(headers);
        // An announced length above the cap fails before any of the body is read.
        if (announced > static_cast<goffset>(req->transfer->max_bytes))
            return req->fail(too_large(*req));
        // The session decodes compressed bodies, whose announced length is that of the encoded bytes: the
        // received length can only be checked against it for a body sent as is.
        const char* encoding = soup_message_headers_get_one(headers, "Content-Encoding");
        if (encoding == nullptr || g_ascii_strcasecmp(encoding, "identity") == 0) {
            req->announced = announced;
            req->body.reserve(static_cast<std::size_t>(announced));
        }
    }
    read_next(std::move(req));
}

} // namespace

void HttpClient::fetch(std::shared_ptr<Transfer> transfer, const std::string& url, int redirects_left) {
    // Checked on every hop, redirects included: the updater never speaks plain HTTP or any other scheme.
    if (!is_https_url(url))
        return transfer->finish(Error{"adresse refusée (HTTPS exigé) : " + url});
    SoupMessage* message = soup_message_new("GET", url.c_str());
    if (message == nullptr)
        return transfer->finish(Error{"adresse invalide : " + url});
    // libsoup must not follow redirects itself, or their targets would skip the scheme and host
    // checks.
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    soup_message_headers_replace(soup_message_get_request_headers(message), "Accept", transfer->accept.c_str());
    GCancellable* cancellable = transfer->cancellable.get();
    // Armed before sending, so a silent connection or a server slow to answer is also bounded.
    transfer->arm_idle(transfer);
    auto* req = new Request{std::move(transfer),
                            GObjectPtr<SoupMessage>(message),
                            nullptr,
                            url,
                            redirects_left,
                            -1,
                            {},
                            [this](std::shared_ptr<Transfer> t, const std::string& u, int left) {
                                fetch(std::move(t), u, left);
                            }};
    soup_session_send_async(session_, message, G_PRIORITY_DEFAULT, cancellable, on_sent, req);
}

} // namespace vdz
