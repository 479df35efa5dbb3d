// The scripts the browser control puts into its pages.
#pragma once

namespace platform::gtk {

// The name of the script message channel that carries `external` calls.
inline constexpr const char kExternalChannel[] = "hostExternal";

// The world of its own that the external channel lives in: no page script,
// in any frame, reaches it.
inline constexpr const char kExternalWorld[] = "host-external";

// Longer argument lists on `external` are refused, by the scripts and by the
// host, before anything is built for them.
inline constexpr int kMaxExternalArguments = 256;

// Document start, top frame, the page's world: installs window.external.
// Every property read gives a function; calling it hands {name, args} to
// kExternalChannelScript through a DOM node the two scripts share, and
// returns the Promise of the host's answer.
const char* ExternalScript();

// Document start, top frame, kExternalWorld: posts each call on the channel,
// texts as JSON string literals, and hands the answer back.
const char* ExternalChannelScript();

// Document end (and once more at load), main frame: registers every font
// face whose source is an .eot file again, with the same URL plus the query
// "sfnt" as a TrueType source; the res: protocol answers that with the plain
// font inside the EOT file. A stand-in for the original control's EOT
// support, since WebKit reads no Embedded OpenType: it can go only if pages
// stop naming EOT files as their faces' sources.
extern const char kEotFacesScript[];

}  // namespace platform::gtk
