// Embedded OpenType: the web engine cannot read it, so the browser control
// serves the plain font (sfnt) that an uncompressed EOT file carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::gtk {

// The sfnt payload of an uncompressed, unobfuscated EOT file: a view into
// `eot`. None when the bytes are no EOT header, are compressed (MicroType
// Express) or XOR-obfuscated, or the sizes do not fit.
std::optional<std::string_view> SfntFromEot(std::string_view eot);

}  // namespace platform::gtk
