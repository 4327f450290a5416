#pragma once
#include <string>
#include <string_view>

namespace vdz {

// MIME type of a served file, from its extension (ASCII case ignored); unknown gives
// application/octet-stream.
std::string mime_type_for(std::string_view path);

} // namespace vdz
