// The scripts the browser control puts into its pages.
#pragma once

#include <string>
#include <string_view>

namespace platform::gtk {

// The name of the script message channel that carries `external` calls.
inline constexpr const char kExternalChannel[] = "hostExternal";

// Document start, top frame: installs window.external. Every property read
// gives a function; calling it posts {token, name, args} on the channel,
// texts as JSON string literals, and returns the Promise of the host's
// answer. `token` (letters and digits) marks the calls that came this way.
std::string ExternalScript(std::string_view token);

// Document end (and once more at load), main frame: registers every font
// face whose source is an .eot file again, with the same URL plus the query
// "sfnt" as a TrueType source; the res: protocol answers that with the plain
// font inside the EOT file. A stand-in for the original control's EOT
// support, since WebKit reads no Embedded OpenType: it can go only if pages
// stop naming EOT files as their faces' sources.
extern const char kEotFacesScript[];

}  // namespace platform::gtk
