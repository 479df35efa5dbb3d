#include "res_protocol.h"

#include <string>

#include "eot.h"
#include "glib_handles.h"
#include "res_url.h"
#include "resources.h"
#include "text.h"

namespace platform::gtk {
namespace {

void FinishWithError(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void ServeResource(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const auto address = ParseResUrl(uri, OwnModulePath());
  if (!address) {
    FinishWithError(request, std::string("not a resource of this module: ") + uri);
    return;
  }
  const auto found = address->type.empty()
                         ? FindResourceData(RT_HTML, address->name.c_str())
                         : FindResourceData(address->type.c_str(), address->name.c_str());
  if (!found) {
    FinishWithError(request, std::string("no such resource: ") + uri);
    return;
  }
  std::string_view bytes(static_cast<const char*>(found->first), found->second);
  const char* mime = MimeTypeForName(address->name);
  if (address->wantsSfnt) {
    const auto sfnt = SfntFromEot(bytes);
    if (!sfnt) {
      FinishWithError(request, std::string("not an uncompressed EOT font: ") + uri);
      return;
    }
    bytes = *sfnt;
    mime = "font/ttf";
  }
  // The bytes live in the executable image for the whole run: no copy.
  auto stream = GObjectPtr<GInputStream>::Adopt(
      g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
  webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(bytes.size()), mime);
}

}  // namespace

void RegisterResScheme(WebKitWebContext* context) {
  // Deliberately no security-manager registration: the pages, their scripts,
  // styles and fonts load from res: as they are (the scheme's documents share
  // one origin), and nothing else needs to reach res: pages.
  webkit_web_context_register_uri_scheme(context, "res", ServeResource, nullptr, nullptr);
}

}  // namespace platform::gtk
