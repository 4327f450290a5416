#pragma once
// HTTPS-only GET with libsoup 3. Any other scheme is refused before a connection is made, and so is a
// redirect to one, or to another host. Every transfer has an overall deadline and an idle timeout. Runs on the GLib main loop; done is called there.
#include "result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <libsoup/soup.h>
#include <memory>
#include <string>
#include <vector>

namespace vdz {

// Largest manifest or package the updater reads: bodies are held whole in memory.
inline constexpr std::size_t kMaxDownloadBytes = std::size_t{512} * 1024 * 1024;
// Largest manifest: a few hundred bytes in practice; a server sending more is not an update server.
inline constexpr std::size_t kMaxManifestBytes = std::size_t{1} << 20;

// Bounds of one transfer, redirects included.
struct TransferLimits {
    std::size_t max_bytes = kMaxDownloadBytes;
    unsigned deadline_seconds = 30 * 60; // the whole transfer, from the request to the last byte
};

// Bounds of the client's connections.
struct ClientLimits {
    unsigned idle_seconds = 30; // longest wait for any network read or write
    // The host redirects may lead to; empty leaves them on the host of each transfer's first address.
    std::string redirect_host;
};

class HttpClient {
public:
    // ca_file: extra trust anchors replacing the system's (test builds); empty keeps the system trust.
    // max_bytes: the largest body accepted; a longer one, announced or received, is an error.
    explicit HttpClient(const std::string& ca_file, std::size_t max_bytes = kMaxDownloadBytes,
                        ClientLimits limits = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    using Done = std::function<void(Result<std::vector<std::uint8_t>>)>;
    // accept: the Accept header. The body must have the announced length when one is announced.
    void get(const std::string& url, const std::string& accept, Done done);
    // The same within the given bounds.
    void get(const std::string& url, const std::string& accept, TransferLimits limits, Done done);

    struct Transfer;

private:
    void fetch(std::shared_ptr<Transfer> transfer, const std::string& url, int redirects_left);
    SoupSession* session_;
    std::size_t max_bytes_;
    ClientLimits limits_;
};

// Whether an address may be fetched by the updater: HTTPS with a host.
bool is_https_url(const std::string& url);

} // namespace vdz
