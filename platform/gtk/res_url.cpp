/*
 * Builds and takes apart res: addresses as text, without looking up a resource. NavigableUrl
 * escapes the module path on the way into the web view; DecodedLocation undoes the escapes and
 * ResourcePart strips the module path again. ParseResUrl and IsResUrlOfModule share these two
 * steps and so agree on what belongs to the module. An address that does not fit gives an empty
 * result, not an error.
 */
#include "res_url.h"

#include <windows.h>

#include <glib.h>

#include "glib_handles.h"
#include "module.h"
#include "text.h"

namespace platform::gtk {
namespace {

constexpr std::string_view kScheme = "res://";

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The unescaped path of a res: URL (host and path together, since the module
// path may have been written with or without the third slash), without query
// and fragment; the query goes to `query`.
std::optional<std::string> DecodedLocation(std::string_view uri, std::string* query) {
  if (!StartsWithIgnoringAsciiCase(uri, kScheme)) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  // The fragment goes first, since a '?' after '#' belongs to it: a.eot?sfnt#x?y has the query
  // "sfnt". Both cuts come before unescaping, so %23 and %3F stay part of the path.
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::string_view queryPart;
  if (const size_t q = rest.find('?'); q != std::string_view::npos) {
    queryPart = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  if (query) query->assign(queryPart);
  // An escaped slash would blur where the module ends and the name begins.
  GCharPtr decoded(g_uri_unescape_segment(rest.data(), rest.data() + rest.size(), "/"));
  // Null for an escaped slash or NUL and for a broken escape such as a trailing %4.
  if (!decoded) return std::nullopt;
  return std::string(decoded.get());
}

std::optional<std::string_view> ResourcePart(std::string_view location,
                                             std::string_view modulePath) {
  // Asks for at least one character after the slash. With the module path /opt/app (8 characters),
  // /opt/app/ has 9 and gives none, while /opt/app/a has 10 and goes on.
  if (modulePath.empty() || location.size() <= modulePath.size() + 1) return std::nullopt;
  if (location.compare(0, modulePath.size(), modulePath) != 0) return std::nullopt;
  // Keeps a longer sibling out: /opt/app2/a also begins with /opt/app.
  if (location[modulePath.size()] != '/') return std::nullopt;
  // The view points into the caller's location, which has to outlive it.
  return location.substr(modulePath.size() + 1);
}

}  // namespace

std::string NavigableUrl(std::wstring_view url, const std::vector<std::wstring>& modulePaths) {
  if (!StartsWithIgnoringAsciiCase(WideToUtf8(url.substr(0, kScheme.size())), kScheme))
    return WideToUtf8(url);
  const std::wstring_view rest = url.substr(kScheme.size());
  for (const std::wstring& path : modulePaths) {
    // Compared as UTF-16 units: a cut may fall inside a surrogate pair.
    if (path.empty() || rest.size() <= path.size() || rest.compare(0, path.size(), path) != 0 ||
        rest[path.size()] != L'/')
      continue;
    // Whichever form matched, the first entry is written, so the whole path has to lead the list.
    // A folder a#1 becomes a%231 and non-ASCII bytes are escaped too; what follows the module path
    // is copied as it stands.
    GCharPtr escaped(g_uri_escape_string(WideToUtf8(modulePaths.front()).c_str(), "/", FALSE));
    return std::string(kScheme) + escaped.get() + WideToUtf8(rest.substr(path.size()));
  }
  return WideToUtf8(url);
}

std::string NavigableUrl(std::wstring_view url) {
  return NavigableUrl(url, platform::ExecutablePathAnswers());
}

std::optional<ResAddress> ParseResUrl(std::string_view uri, std::string_view modulePath) {
  std::string query;
  const auto location = DecodedLocation(uri, &query);
  if (!location) return std::nullopt;
  const auto part = ResourcePart(*location, modulePath);
  if (!part) return std::nullopt;

  ResAddress address;
  // page.html is a name with the type left empty; PNG/logo is type PNG and name logo. PNG/, /logo
  // and a/b/c are refused.
  const size_t slash = part->find('/');
  if (slash == std::string_view::npos) {
    address.name = Utf8ToWide(*part);
  } else {
    const std::string_view type = part->substr(0, slash);
    const std::string_view name = part->substr(slash + 1);
    if (type.empty() || name.empty() || name.find('/') != std::string_view::npos)
      return std::nullopt;
    address.type = Utf8ToWide(type);
    address.name = Utf8ToWide(name);
  }
  // The query is compared as written, neither unescaped nor case-folded.
  address.wantsSfnt = query == "sfnt";
  return address;
}

bool IsResUrlOfModule(std::string_view uri, std::string_view modulePath) {
  const auto location = DecodedLocation(uri, nullptr);
  return location && ResourcePart(*location, modulePath).has_value();
}

const char* MimeTypeForName(std::wstring_view name) {
  struct Entry {
    const char* extension;
    const char* mime;
  };
  static const Entry kTypes[] = {
      {"html", "text/html"},       {"htm", "text/html"},
      {"css", "text/css"},         {"js", "text/javascript"},
      {"json", "application/json"}, {"png", "image/png"},
      {"gif", "image/gif"},        {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},     {"eot", "application/vnd.ms-fontobject"},
      {"ttf", "font/ttf"},         {"otf", "font/otf"},
      {"woff", "font/woff"},       {"woff2", "font/woff2"},
      {"txt", "text/plain"},
  };
  // The last dot counts, so a.min.js is a script; a name without a dot, or ending in one, falls
  // through to the generic type.
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring_view::npos) {
    const std::string extension = WideToUtf8(name.substr(dot + 1));
    for (const Entry& e : kTypes)
      if (g_ascii_strcasecmp(extension.c_str(), e.extension) == 0) return e.mime;
  }
  return "application/octet-stream";
}

const std::string& OwnModulePath() {
  // Read once: the addresses the view already holds name the module by it.
  static const std::string path = WideToUtf8(platform::ExecutablePath());
  return path;
}

}  // namespace platform::gtk
