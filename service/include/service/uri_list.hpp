#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace service {

// The local file paths of a "text/uri-list" as raw bytes (percent-decoded, not required to be
// UTF-8): "file:" URLs with an empty host or "localhost". Comments and other URLs are left out.
std::vector<std::string> local_paths_from_uri_list(std::string_view uri_list);

}  // namespace service
