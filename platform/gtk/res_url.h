// Addresses of the res: protocol: "res://" + a module's path + "/" + NAME
// (a resource of type RT_HTML) or + "/" + TYPE + "/" + NAME. The module part
// must be this executable's own path; query and fragment do not take part in
// the lookup.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::gtk {

struct ResAddress {
  std::wstring type;  // empty: RT_HTML
  std::wstring name;
  // The query "sfnt" asks for the plain font inside an EOT resource; the
  // font re-registration script uses it (see page_scripts.cpp).
  bool wantsSfnt = false;
};

// The address's resource part when `uri` is a res: URL of the module at
// `modulePath` (a host path, UTF-8, compared exactly); none otherwise, also
// for a malformed escape or a resource part that is not NAME or TYPE/NAME.
std::optional<ResAddress> ParseResUrl(std::string_view uri, std::string_view modulePath);

// True for a res: URL whose module part is `modulePath`, whatever follows.
bool IsResUrlOfModule(std::string_view uri, std::string_view modulePath);

// The MIME type by the name's extension (case-insensitive).
const char* MimeTypeForName(std::wstring_view name);

// This executable's path in UTF-8 (from GetModuleFileNameW).
const std::string& OwnModulePath();

}  // namespace platform::gtk
