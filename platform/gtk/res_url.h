// Addresses of the res: protocol: "res://" + a module's path + "/" + NAME
// (a resource of type RT_HTML) or + "/" + TYPE + "/" + NAME. The module part
// must be this executable's own path; query and fragment do not take part in
// the lookup.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The address to navigate to for one the program built as "res://" + a
// module path + "/" + a name. When the module part is one of `modulePaths`
// (this executable's path as GetModuleFileNameW answered it: the whole path
// first, then any cut forms), it becomes the whole path escaped for a URL,
// so that a folder's '#', '?' or '%' stays part of the path and a cut path
// names the module again. Any other address goes on unchanged, in UTF-8.
std::string NavigableUrl(std::wstring_view url, const std::vector<std::wstring>& modulePaths);

// The same for this executable.
std::string NavigableUrl(std::wstring_view url);

// The MIME type by the name's extension (case-insensitive).
const char* MimeTypeForName(std::wstring_view name);

// This executable's whole path in UTF-8.
const std::string& OwnModulePath();

}  // namespace platform::gtk
