// Strict UTF-8 decoding of bytes from outside (files, sockets, downloads).
#pragma once

#include <string>
#include <string_view>

#include "velmo/types/result.h"

namespace velmo::util {

/// The bytes unchanged when they are valid UTF-8; otherwise the error
/// "Cannot decode byte '\xNN': decodeUtf8Safe: Invalid UTF-8 stream" naming, in
/// lower-case hexadecimal without leading zeros, the byte where decoding stops.
Result<std::string> decodeUtf8Safe(std::string_view bytes);

/// The bytes when they are valid UTF-8; otherwise every byte shown as the
/// character of the same code in double quotes (see escaped_text.h).
std::string decodeUtf8OrShow(std::string_view bytes);

}  // namespace velmo::util
