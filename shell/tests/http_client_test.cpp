/*
 * Drives HttpClient against a local one-shot HTTPS server to check body caps, gzip lengths,
 * redirect refusals and both kinds of timeout. Each test builds a raw HTTP response with a helper
 * (fixed length, chunked or gzip), and fetch hands it to a OneShotServer whose thread accepts one
 * TLS connection, reads the request headers and writes that response. fetch then runs a GLib main
 * loop until the client's callback delivers a result or a 20-second guard quits it. The server is
 * declared before the client, so the client is destroyed first and the server's destructor then
 * closes the listener and joins its thread.
 */
#include "glib_ptr.h"
#include "updater/http_client.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

using namespace vdz;

namespace {

// One-shot HTTPS server on 127.0.0.1 with the test certificate: answers a single request with `response`.
class OneShotServer {
public:
    // drip: the body is sent one byte at a time, this long apart (a slow or stalling server).
    explicit OneShotServer(std::string response, std::chrono::milliseconds drip = std::chrono::milliseconds(0))
        : response_(std::move(response)), drip_(drip) {
        // Binding to port 0 lets the system pick a free port; the port really used is read back
        // from `bound`, and if binding fails port_ stays 0.
        listener_.reset(g_socket_listener_new());
        GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        GObjectPtr<GSocketAddress> any(g_inet_socket_address_new(loopback.get(), 0));
        GSocketAddress* bound = nullptr;
        g_socket_listener_add_address(listener_.get(), any.get(), G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                      nullptr, &bound, nullptr);
        if (bound != nullptr) {
            port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
            g_object_unref(bound);
        }
        // The thread starts only after port_ is set, so url() is usable as soon as the constructor
        // returns; serve() then blocks in accept.
        thread_ = std::thread([this] { serve(); });
    }
    ~OneShotServer() {
        g_socket_listener_close(listener_.get());
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/paquet"; }

private:
    // Every failure here (missing certificate, no connection, failed handshake, early hang-up)
    // returns quietly, leaving the client to report an error or fetch's guard timer to fire.
    void serve() {
        GObjectPtr<GTlsCertificate> cert(g_tls_certificate_new_from_files(
            UPDATE_TEST_DIR "/cert.pem", UPDATE_TEST_DIR "/key.pem", nullptr));
        GObjectPtr<GSocketConnection> conn(
            g_socket_listener_accept(listener_.get(), nullptr, nullptr, nullptr));
        if (!cert || !conn)
            return;
        GObjectPtr<GIOStream> tls(g_tls_server_connection_new(G_IO_STREAM(conn.get()), cert.get(), nullptr));
        if (!tls || !g_tls_connection_handshake(G_TLS_CONNECTION(tls.get()), nullptr, nullptr))
            return;
        std::string request;
        char buf[1024];
        // Reads in 1024-byte pieces until the blank line that ends the request headers; any
        // request body is ignored, and a read of 0 or less means the peer closed or failed.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const gssize n = g_input_stream_read(g_io_stream_get_input_stream(tls.get()), buf, sizeof buf,
                                                 nullptr, nullptr);
            if (n <= 0)
                return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // The client may hang up once it has seen enough: write errors are expected then.
        GOutputStream* out = g_io_stream_get_output_stream(tls.get());
        if (drip_.count() == 0) {
            g_output_stream_write_all(out, response_.data(), response_.size(), nullptr, nullptr, nullptr);
        } else {
            // head is the index just past the blank line: the headers go out in one flushed write,
            // then the body follows one byte per drip. With with_length(3) and a 4 s drip, the
            // headers arrive at once and the three bytes at about 4, 8 and 12 s.
            const auto head = response_.find("\r\n\r\n") + 4;
            g_output_stream_write_all(out, response_.data(), head, nullptr, nullptr, nullptr);
            g_output_stream_flush(out, nullptr, nullptr);
            for (std::size_t i = head; i < response_.size(); ++i) {
                std::this_thread::sleep_for(drip_);
                // Stops at the first failed write or flush, which is what happens once the client
                // has given up.
                if (!g_output_stream_write_all(out, response_.data() + i, 1, nullptr, nullptr, nullptr) ||
                    !g_output_stream_flush(out, nullptr, nullptr))
                    break;
            }
        }
        // Closing the stream ends the body for a response sent with Connection: close.
        g_io_stream_close(tls.get(), nullptr, nullptr);
    }

    std::string response_;
    std::chrono::milliseconds drip_;
    GObjectPtr<GSocketListener> listener_;
    guint16 port_ = 0;
    std::thread thread_;
};

// Builds a response announcing n bytes in Content-Length, followed by exactly n 'p' bytes.
std::string with_length(std::size_t n) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(n) + "\r\nConnection: close\r\n\r\n" + std::string(n, 'p');
}

// Splits n into chunks of at most 700 bytes, each preceded by its size in hex, and ends with the
// zero-size chunk. For 4000: five chunks of 700 (2bc) and one of 500 (1f4).
std::string chunked(std::size_t n) {
    std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (std::size_t left = n; left > 0;) {
        const std::size_t part = std::min<std::size_t>(left, 700);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", part);
        out += size + std::string(part, 'p') + "\r\n";
        left -= part;
    }
    return out + "0\r\n\r\n";
}

// A body sent gzip-encoded with the length of the encoded bytes, as servers compress JSON.
std::string gzip_encoded(const std::string& text) {
    // Level -1 asks zlib for its default compression; one convert call into a buffer 1024 bytes
    // larger than the text is relied on, and `written` gives the compressed length used for
    // Content-Length.
    GObjectPtr<GZlibCompressor> gzip(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
    std::string packed(text.size() + 1024, '\0');
    gsize read = 0, written = 0;
    g_converter_convert(G_CONVERTER(gzip.get()), text.data(), text.size(), packed.data(), packed.size(),
                        G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
    packed.resize(written);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\nContent-Length: " +
           std::to_string(packed.size()) + "\r\nConnection: close\r\n\r\n" + packed;
}

// cap goes both to the client's constructor and, below, into transfer.max_bytes, overriding
// whatever the caller put there.
Result<std::vector<std::uint8_t>> fetch(const std::string& response, std::size_t cap, ClientLimits limits = {},
                                        TransferLimits transfer = {}, std::chrono::milliseconds drip = {}) {
    OneShotServer server(response, drip);
    HttpClient client(UPDATE_TEST_DIR "/cert.pem", cap, limits);
    std::optional<Result<std::vector<std::uint8_t>>> got;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    transfer.max_bytes = cap;
    client.get(server.url(), "application/octet-stream", transfer, [&](Result<std::vector<std::uint8_t>> r) {
        got.emplace(std::move(r));
        g_main_loop_quit(loop);
    });
    // Guard so a test whose callback never runs ends after 20 s instead of hanging.
    const guint timeout = g_timeout_add_seconds(
        20,
        [](gpointer l) {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    // The guard is removed only when a result arrived; if it fired, it has already removed itself
    // by returning G_SOURCE_REMOVE.
    if (got)
        g_source_remove(timeout);
    g_main_loop_unref(loop);
    // This message differs from every client error, so a stalled test shows up as a mismatch
    // rather than a false pass.
    if (!got)
        return Error{"pas de réponse"};
    return std::move(*got);
}

} // namespace

// With a cap of 4000, bodies of 3000 and exactly 4000 bytes are read whether announced or chunked,
// while 4001 announced bytes or 12000 chunked bytes are refused. rfind(prefix, 0) == 0 checks that
// the error starts with the prefix, whose tail is the server's address.
TEST(HttpClient, ReadsBodiesUpToTheCapAndRefusesLongerOnes) {
    constexpr std::size_t cap = 4000;
    struct Case {
        const char* what;
        std::string response;
        std::size_t size; // expected body size, 0 when refused
    } cases[] = {
        {"announced, under the cap", with_length(3000), 3000},
        {"announced, exactly the cap", with_length(cap), cap},
        {"chunked, exactly the cap", chunked(cap), cap},
        {"announced, over the cap", with_length(cap + 1), 0},
        {"chunked, over the cap", chunked(3 * cap), 0},
    };
    for (const auto& c : cases) {
        const auto result = fetch(c.response, cap);
        if (c.size == 0) {
            ASSERT_FALSE(result.ok()) << c.what;
            EXPECT_EQ(result.error().rfind(
                          "téléchargement refusé : plus de 4000 octets pour https://127.0.0.1:", 0),
                      0u)
                << c.what << ": " << result.error();
        } else {
            ASSERT_TRUE(result.ok()) << c.what << ": " << result.error();
            EXPECT_EQ(result->size(), c.size) << c.what;
        }
    }
}

// Content-Length counts the gzip bytes, which differ from the manifest's 2000-odd decoded bytes;
// the fetch must succeed and return the decoded text.
TEST(HttpClient, AnnouncedLengthOfAnEncodedBodyIsNotComparedWithTheDecodedBytes) {
    const std::string manifest = "{\"version\":\"0.15.0\",\"notes\":\"" + std::string(2000, 'n') + "\"}";
    const auto result = fetch(gzip_encoded(manifest), 1 << 20);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(std::string(result->begin(), result->end()), manifest);
}

// A 302 toward a plain http address is refused and the message quotes the whole target.
TEST(HttpClient, RefusesARedirectToPlainHttp) {
    const std::string to = "http://127.0.0.1:9/vididezida/paquet";
    const auto result = fetch(
        "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 1000);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "adresse refusée (HTTPS exigé) : " + to);
}

// 512 << 20 is 536870912 bytes.
TEST(HttpClient, TheDefaultCapIs512MiB) {
    EXPECT_EQ(kMaxDownloadBytes, std::size_t{512} << 20);
}

// localhost is refused even though it reaches the same machine: the host name must match the
// original 127.0.0.1.
TEST(HttpClient, RefusesARedirectToAnotherHost) {
    const std::string to = "https://localhost:9/vididezida/paquet";
    const auto result = fetch(
        "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 1000);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "redirection refusée hors de 127.0.0.1 : " + to);
}

// The first ClientLimits field is 1, which is the "1 s" the idle message must mention.
TEST(HttpClient, AServerThatStopsSendingFailsAfterTheIdleTimeout) {
    // The server sends its headers, then one byte every 4 s: each wait is longer than the idle timeout.
    const auto result = fetch(with_length(3), 1000, ClientLimits{1, {}}, TransferLimits{}, std::chrono::seconds(4));
    ASSERT_FALSE(result.ok());
    // Whichever notices first: the session's own socket timeout, or the transfer's idle timer.
    const auto& e = result.error();
    EXPECT_TRUE(e.rfind("plus rien reçu depuis 1 s de https://127.0.0.1:", 0) == 0 ||
                (e.rfind("échec de la connexion à https://127.0.0.1:", 0) == 0 && e.find("timed out") != std::string::npos))
        << e;
}

// The 40-byte body at 100 ms a byte takes about 4 s, past the 1 given as the transfer's second
// field, while each 100 ms gap stays far below the 5 given to ClientLimits.
TEST(HttpClient, ASlowTransferFailsAtItsDeadlineThoughEveryReadIsQuick) {
    const auto result =
        fetch(with_length(40), 1000, ClientLimits{5, {}}, TransferLimits{1000, 1}, std::chrono::milliseconds(100));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("délai dépassé pour https://127.0.0.1:", 0), 0u) << result.error();
}

// 1 << 20 is 1048576 bytes.
TEST(HttpClient, TheManifestCapIsOneMiB) {
    EXPECT_EQ(kMaxManifestBytes, std::size_t{1} << 20);
}
