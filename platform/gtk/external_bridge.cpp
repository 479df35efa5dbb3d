/*
 * Turns script messages from the page into automation calls and sends the outcome back as the
 * reply. The constructor subscribes to the channel, and OnMessage passes each message to Serve.
 * Serve checks the page and the message's shape, converts the arguments, looks up the name and
 * invokes it. Close ends the subscription and drops the host's object, after which no message is
 * served.
 */
#include "external_bridge.h"

#include <string>

#include "js_values.h"
#include "page_scripts.h"
#include "res_url.h"
#include "text.h"

namespace platform::gtk {
namespace {

// Clears the argument variants on every path.
struct ArgumentBlock {
  std::vector<VARIANT> values;
  // VariantClear releases strings and objects held by the arguments, so the block must outlive the
  // Invoke call that reads them.
  ~ArgumentBlock() {
    for (VARIANT& v : values) VariantClear(&v);
  }
};

std::string HexStatus(HRESULT hr) {
  char text[16];
  g_snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

ExternalBridge::ExternalBridge(WebKitUserContentManager* manager, WebKitWebView* view)
    : m_manager(manager), m_view(view) {
  // The signal's detail after the two colons limits the handler to this one channel. It is
  // connected before registration so that no early message is missed.
  const std::string signal = std::string("script-message-with-reply-received::") + kExternalChannel;
  m_signal = SignalConnection(manager, signal.c_str(), G_CALLBACK(OnMessage), this);
  m_registered = webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kExternalChannel, nullptr);
}

ExternalBridge::~ExternalBridge() { Close(); }

void ExternalBridge::SetExternal(IDispatch* external) {
  // Adding before releasing keeps the object alive when the same pointer is set again.
  if (external) external->AddRef();
  if (m_external) m_external->Release();
  m_external = external;
}

void ExternalBridge::Close() {
  m_signal.Disconnect();
  if (m_registered) {
    webkit_user_content_manager_unregister_script_message_handler(m_manager, kExternalChannel);
    // Clearing the flag lets the destructor call Close again without unregistering twice.
    m_registered = false;
  }
  SetExternal(nullptr);
  m_view = nullptr;
}

gboolean ExternalBridge::OnMessage(WebKitUserContentManager*, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<ExternalBridge*>(self)->Serve(message, reply);
  // TRUE tells WebKit that the reply is handled here.
  return TRUE;
}

// Every path answers the reply exactly once, so each call's Promise settles.
void ExternalBridge::Serve(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Only the executable's own res: pages get external; another page could
  // only get here through a navigation the view refuses anyway.
  const char* uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
  if (!m_external || !uri || !IsResUrlOfModule(uri, OwnModulePath())) {
    webkit_script_message_reply_return_error_message(reply, "external is not available to this page");
    return;
  }
  auto nameValue = GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(message, "name"));
  auto argsValue = GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(message, "args"));
  if (!jsc_value_is_string(nameValue.get()) || !jsc_value_is_array(argsValue.get())) {
    webkit_script_message_reply_return_error_message(reply, "malformed call on external");
    return;
  }
  GCharPtr nameUtf8(jsc_value_to_string(nameValue.get()));
  std::wstring name = Utf8ToWide(nameUtf8.get());

  auto lengthValue = GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(argsValue.get(), "length"));
  const int count = jsc_value_to_int32(lengthValue.get());
  ArgumentBlock block;
  // Resizing gives zeroed variants, which is VT_EMPTY, so clearing them is valid even before they
  // are filled. A count of zero or less leaves the block empty and skips the loop.
  block.values.resize(count > 0 ? static_cast<size_t>(count) : 0);
  for (int k = 0; k < count; ++k) {
    auto arg = GObjectPtr<JSCValue>::Adopt(
        jsc_value_object_get_property_at_index(argsValue.get(), static_cast<guint>(k)));
    // Last argument first, as automation passes them.
    VariantFromJs(arg.get(), &block.values[static_cast<size_t>(count - 1 - k)]);
  }

  // The host may change or drop external, or close the view, while it runs.
  IDispatch* external = m_external;
  external->AddRef();
  // The lookup takes a mutable string; for an empty name this points at the terminator.
  LPOLESTR names[] = {&name[0]};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    external->Release();
    const std::string text = "external has no method " + std::string(nameUtf8.get()) + " (" + HexStatus(hr) + ")";
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return;
  }
  DISPPARAMS params = {block.values.empty() ? nullptr : block.values.data(), nullptr,
                       static_cast<UINT>(block.values.size()), 0};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception = {};
  UINT argError = 0;
  hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                        &exception, &argError);
  external->Release();
  // The exception strings belong to the caller whether or not the call failed, and SysFreeString
  // accepts null.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  if (FAILED(hr)) {
    VariantClear(&result);
    const std::string text = "external." + std::string(nameUtf8.get()) + " failed (" + HexStatus(hr) + ")";
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return;
  }
  // The answer is created in the message's own script context, so this step does not depend on
  // m_view, which the call may have cleared.
  auto answer = GObjectPtr<JSCValue>::Adopt(JsFromVariant(jsc_value_get_context(message), result));
  VariantClear(&result);
  webkit_script_message_reply_return_value(reply, answer.get());
}

}  // namespace platform::gtk
