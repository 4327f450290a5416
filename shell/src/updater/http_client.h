#pragma once
// HTTPS-only GET with libsoup 3. Any other scheme is refused before a connection is made, and so is a
// redirect to one. Runs on the GLib main loop; done is called there.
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

class HttpClient {
public:
    // ca_file: extra trust anchors replacing the system's (test builds); empty keeps the system trust.
    // max_bytes: the largest body accepted; a longer one, announced or received, is an error.
    explicit HttpClient(const std::string& ca_file, std::size_t max_bytes = kMaxDownloadBytes);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    using Done = std::function<void(Result<std::vector<std::uint8_t>>)>;
    // accept: the Accept header. The body must have the announced length when one is announced.
    void get(const std::string& url, const std::string& accept, Done done);

private:
    void fetch(const std::string& url, const std::string& accept, int redirects_left, Done done);
    SoupSession* session_;
    std::size_t max_bytes_;
};

// Whether an address may be fetched by the updater: HTTPS with a host.
bool is_https_url(const std::string& url);

} // namespace vdz
