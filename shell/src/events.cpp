/*
 * Keeps listener ids per event name and turns each emit into one delivery script per listener,
 * which the Deliver callback runs. Ids come from one counter shared by all names, starting at 1.
 * The command lambdas capture the hub and label by reference.
 */
#include "events.h"

namespace vdz {

long EventHub::listen(const std::string& event) {
    const long id = next_id_++;
    listeners_[event].insert(id);
    return id;
}

// Unknown names or ids are ignored. A name that loses its last listener is dropped, so emit then
// finds no entry for it.
void EventHub::unlisten(const std::string& event, long id) {
    const auto it = listeners_.find(event);
    if (it == listeners_.end())
        return;
    it->second.erase(id);
    if (it->second.empty())
        listeners_.erase(it);
}

std::string EventHub::delivery_script(long id, const std::string& event, const Json& payload) {
    return "window.__vididezida && window.__vididezida.deliver(" + std::to_string(id) + ", " +
           Json(event).dump() + ", " + payload.dump() + ");";
}

// Returns how many scripts were handed to deliver_, for example 2 for a name with ids 3 and 7; it
// does not show whether the page ran them.
std::size_t EventHub::emit(const std::string& event, const Json& payload) {
    const auto it = listeners_.find(event);
    if (it == listeners_.end())
        return 0;
    for (long id : it->second)
        deliver_(delivery_script(id, event, payload));
    return it->second.size();
}

void register_event_commands(Bridge& bridge, EventHub& hub, const std::string& window_label) {
    bridge.add("event.listen", {{"event", Arg::Text}},
               [&hub](const Json& a, Reply r) { r(Json(hub.listen(a["event"].get<std::string>()))); });
    bridge.add("event.unlisten", {{"event", Arg::Text}, {"id", Arg::Integer}},
               [&hub](const Json& a, Reply r) {
                   hub.unlisten(a["event"].get<std::string>(), a["id"].get<long>());
                   r(Json(nullptr));
               });
    bridge.add("event.emit", {{"event", Arg::Text}, {"payload", Arg::OptionalAny}},
               [&hub](const Json& a, Reply r) {
                   hub.emit(a["event"].get<std::string>(), a.value("payload", Json()));
                   r(Json(nullptr));
               });
    bridge.add("event.emit_to", {{"target", Arg::Text}, {"event", Arg::Text}, {"payload", Arg::OptionalAny}},
               [&hub, &window_label](const Json& a, Reply r) {
                   // Only this window's own label is a valid target; any other label is refused
                   // with an error, not silently ignored.
                   if (a["target"].get<std::string>() != window_label)
                       return r(Error{"fenêtre inconnue : " + a["target"].get<std::string>()});
                   hub.emit(a["event"].get<std::string>(), a.value("payload", Json()));
                   r(Json(nullptr));
               });
}

} // namespace vdz
