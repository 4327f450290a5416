#include "updater/http_client.h"

#include "glib_ptr.h"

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

HttpClient::HttpClient(const std::string& ca_file, std::size_t max_bytes) : max_bytes_(max_bytes) {
    session_ = soup_session_new_with_options("user-agent", "vididezida-maj", "timeout", 60, nullptr);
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

void HttpClient::get(const std::string& url, const std::string& accept, Done done) {
    fetch(url, accept, 5, std::move(done));
}

namespace {

struct Request {
    GObjectPtr<SoupMessage> message;
    GObjectPtr<GInputStream> stream;
    std::string url;
    std::string accept;
    int redirects_left;
    std::size_t max_bytes;
    goffset announced = -1;
    std::vector<std::uint8_t> body;
    HttpClient::Done done;
    std::function<void(const std::string&, const std::string&, int, HttpClient::Done)> refetch;
};

constexpr gsize kChunk = 64 * 1024;

std::string too_large(const Request& req) {
    return "téléchargement refusé : plus de " + std::to_string(req.max_bytes) + " octets pour " + req.url;
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer user_data);

void read_next(std::unique_ptr<Request> req) {
    GInputStream* stream = req->stream.get();
    g_input_stream_read_bytes_async(stream, kChunk, G_PRIORITY_DEFAULT, nullptr, on_chunk, req.release());
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer user_data) {
    std::unique_ptr<Request> req(static_cast<Request*>(user_data));
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (chunk == nullptr) {
        std::string text = error ? error->message : "erreur réseau";
        g_clear_error(&error);
        return req->done(Error{"échec de la connexion à " + req->url + " : " + text});
    }
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
    if (size == 0) {
        g_bytes_unref(chunk);
        if (req->announced >= 0 && req->announced != static_cast<goffset>(req->body.size()))
            return req->done(Error{"téléchargement incomplet : " + std::to_string(req->body.size()) +
                                   " octets sur " + std::to_string(req->announced)});
        return req->done(std::move(req->body));
    }
    // The body is held whole in memory: stop at the cap rather than let a server fill it.
    if (size > req->max_bytes - req->body.size()) {
        g_bytes_unref(chunk);
        return req->done(Error{too_large(*req)});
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
        return req->done(Error{"échec de la connexion à " + req->url + " : " + text});
    }
    req->stream.reset(stream);
    SoupMessage* message = req->message.get();
    const guint status = soup_message_get_status(message);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    if (SOUP_STATUS_IS_REDIRECTION(status)) {
        const char* location = soup_message_headers_get_one(headers, "Location");
        if (location == nullptr || req->redirects_left <= 0)
            return req->done(Error{"redirection refusée : " + req->url});
        GUri* target =
            g_uri_parse_relative(soup_message_get_uri(message), location, G_URI_FLAGS_NONE, nullptr);
        if (target == nullptr)
            return req->done(Error{"redirection invalide : " + std::string(location)});
        GCharPtr next(g_uri_to_string(target));
        g_uri_unref(target);
        return req->refetch(next.get(), req->accept, req->redirects_left - 1, std::move(req->done));
    }
    if (status != SOUP_STATUS_OK)
        return req->done(Error{"réponse HTTP " + std::to_string(status) + " pour " + req->url});
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
        const goffset announced = soup_message_headers_get_content_length(headers);
        if (announced > static_cast<goffset>(req->max_bytes))
            return req->done(Error{too_large(*req)});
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

void HttpClient::fetch(const std::string& url, const std::string& accept, int redirects_left, Done done) {
    // Checked on every hop, redirects included: the updater never speaks plain HTTP or any other scheme.
    if (!is_https_url(url))
        return done(Error{"adresse refusée (HTTPS exigé) : " + url});
    SoupMessage* message = soup_message_new("GET", url.c_str());
    if (message == nullptr)
        return done(Error{"adresse invalide : " + url});
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    soup_message_headers_replace(soup_message_get_request_headers(message), "Accept", accept.c_str());
    auto* req = new Request{GObjectPtr<SoupMessage>(message),
                            nullptr,
                            url,
                            accept,
                            redirects_left,
                            max_bytes_,
                            -1,
                            {},
                            std::move(done),
                            [this](const std::string& u, const std::string& a, int left, Done d) {
                                fetch(u, a, left, std::move(d));
                            }};
    soup_session_send_async(session_, message, G_PRIORITY_DEFAULT, nullptr, on_sent, req);
}

} // namespace vdz
