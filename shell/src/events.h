#pragma once
// Events between the page and the shell: the page listens by name and gets an id; emit delivers the payload
// to every listener of the name by calling the injected receiver window.__vididezida.deliver(id, event,
// payload).
#include "bridge.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <webkit2/webkit2.h>

namespace vdz {

class EventHub {
public:
    using Deliver = std::function<void(const std::string& script)>;
    explicit EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

    long listen(const std::string& event);
    void unlisten(const std::string& event, long id);
    // Sends to every listener of event; the number of listeners reached.
    std::size_t emit(const std::string& event, const Json& payload);

    // The script that delivers one event to one listener (JSON-encoded, so names and payloads cannot break
    // out).
    static std::string delivery_script(long id, const std::string& event, const Json& payload);

private:
    Deliver deliver_;
    long next_id_ = 1;
    std::map<std::string, std::set<long>> listeners_;
};

void register_event_commands(Bridge& bridge, EventHub& hub, const std::string& window_label);

} // namespace vdz
