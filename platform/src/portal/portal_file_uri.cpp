/*
 * Strips the scheme and host from a file URI and decodes the rest in one pass, returning empty at
 * the first thing it cannot accept.
 */
#include "portal/portal_file_uri.h"

namespace portal {

namespace {

int HexDigit(char h)
{
    return h >= '0' && h <= '9'   ? h - '0'
           : h >= 'a' && h <= 'f' ? h - 'a' + 10
           : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                  : -1;
}

}  // namespace

std::string PathOfFileUri(const std::string& uri)
{
    std::string rest;
    if (uri.rfind("file:///", 0) == 0)
        rest = uri.substr(7);
    else if (uri.rfind("file://localhost/", 0) == 0)
        rest = uri.substr(16);
    else
        return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // Tested before decoding, so an escaped %3F or %23 still passes as part of a name.
        if (c == '?' || c == '#')
            return {};
        if (c != '%') {
            path += c;
            continue;
        }
        if (i + 2 >= rest.size())
            return {};
        const int high = HexDigit(rest[i + 1]);
        const int low = HexDigit(rest[i + 2]);
        if (high < 0 || low < 0)
            return {};
        const char decoded = static_cast<char>(high * 16 + low);
        // A NUL would cut the path short once it is used as a C string.
        if (decoded == '\0')
            return {};
        path += decoded;
        i += 2;
    }
    return path;
}

}  // namespace portal
