#pragma once

// The file a portal's answer names, as a URI.

#include <string>

namespace portal {

// The absolute local path of a file URI (file:///..., file://localhost/...), percent-decoded;
// empty for anything else: another scheme or host, a query or fragment, a bad or NUL escape.
std::string PathOfFileUri(const std::string& uri);

}  // namespace portal
