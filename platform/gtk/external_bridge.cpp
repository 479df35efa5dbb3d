#include "external_bridge.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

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

void AddScript(WebKitUserContentManager* manager, UserScriptPtr script) {
  webkit_user_content_manager_add_script(manager, script.get());
}

GObjectPtr<JSCValue> Property(JSCValue* object, const char* name) {
  return GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(object, name));
}

}  // namespace

struct ExternalBridge::PendingCall {
  GObjectPtr<JSCValue> message;
  ScriptReplyPtr reply;  // answered later, when the call's turn comes
};

struct ExternalBridge::CallQueue {
  ExternalBridge* bridge;  // null once closed
  std::deque<PendingCall> calls;
  int depth = 0;  // calls being served now, one inside the other
};

ExternalBridge::ExternalBridge(WebKitUserContentManager* manager, WebKitWebView* view)
    : m_manager(manager), m_view(view), m_queue(std::make_shared<CallQueue>()) {
  m_queue->bridge = this;
  AddScript(manager, UserScriptPtr::Adopt(webkit_user_script_new(
                         ExternalScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)));
  AddScript(manager, UserScriptPtr::Adopt(webkit_user_script_new_for_world(
                         ExternalChannelScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kExternalWorld, nullptr, nullptr)));
  const std::string signal = std::string("script-message-with-reply-received::") + kExternalChannel;
  m_signal = SignalConnection(manager, signal.c_str(), G_CALLBACK(OnMessage), this);
  // Only scripts of that world can post: ours, in the top frame.
  m_registered = webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kExternalChannel, kExternalWorld);
}

ExternalBridge::~ExternalBridge() { Close(); }

void ExternalBridge::SetExternal(IDispatch* external) { m_external = external; }

void ExternalBridge::Close() {
  m_signal.Disconnect();
  if (m_registered) {
    webkit_user_content_manager_unregister_script_message_handler_in_world(m_manager, kExternalChannel,
                                                                           kExternalWorld);
    m_registered = false;
  }
  m_queue->bridge = nullptr;
  std::deque<PendingCall> waiting = std::move(m_queue->calls);
  m_queue->calls.clear();
  for (PendingCall& call : waiting)
    webkit_script_message_reply_return_error_message(call.reply.get(), "external is closed");
  SetExternal(nullptr);
  m_view = nullptr;
}

// Every call waits its turn in the queue, so that calls reach the host in
// the order the page made them, also when some had to wait.
gboolean ExternalBridge::OnMessage(WebKitUserContentManager*, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  const std::shared_ptr<CallQueue> queue = static_cast<ExternalBridge*>(self)->m_queue;
  queue->calls.push_back(PendingCall{GObjectPtr<JSCValue>::Retain(message), ScriptReplyPtr::Retain(reply)});
  Drain(queue);
  return TRUE;
}

// Runs on the innermost serving level: a call waiting for a page function
// serves the calls that come meanwhile (a page function's own calls run
// before the host's call of it returns), down to kMaxNestedCalls levels;
// below that the queue waits until the innermost call has returned, and the
// level above it serves the rest one by one. The stack stays bounded however
// many calls a page makes at once.
void ExternalBridge::Drain(const std::shared_ptr<CallQueue>& queue) {
  while (queue->bridge && !queue->calls.empty() && queue->depth < kMaxNestedCalls) {
    PendingCall call = std::move(queue->calls.front());
    queue->calls.pop_front();
    ++queue->depth;
    // May close or destroy the bridge; the queue stays.
    queue->bridge->Serve(call.message.get(), call.reply.get());
    --queue->depth;
  }
}

// Every path answers the reply exactly once, so each call's Promise settles.
// Nothing of the bridge is used after Invoke: the host may destroy it there.
void ExternalBridge::Serve(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Only the executable's own res: pages get external; another page could
  // only get here through a navigation the view refuses anyway.
  const char* uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
  if (!m_external || !uri || !IsResUrlOfModule(uri, OwnModulePath())) {
    webkit_script_message_reply_return_error_message(reply, "external is not available to this page");
    return;
  }
  if (!jsc_value_is_object(message)) {
    webkit_script_message_reply_return_error_message(reply, "malformed call on external");
    return;
  }
  auto nameValue = Property(message, "name");
  auto argsValue = Property(message, "args");
  if (!jsc_value_is_string(nameValue.get()) || !jsc_value_is_array(argsValue.get())) {
    webkit_script_message_reply_return_error_message(reply, "malformed call on external");
    return;
  }
  // The length first: a long (even sparse) list costs nothing to refuse.
  const double length = jsc_value_to_double(Property(argsValue.get(), "length").get());
  if (!(length >= 0 && length <= kMaxExternalArguments)) {
    webkit_script_message_reply_return_error_message(reply, "too many arguments for external");
    return;
  }
  const int count = static_cast<int>(length);
  std::wstring name = TextFromJs(nameValue.get());
  const std::string nameUtf8 = WideToUtf8(name);
  // The host takes names up to their first U+0000: such a name is another.
  if (name.find(L'\0') != std::wstring::npos) {
    webkit_script_message_reply_return_error_message(reply, ("external has no method " + nameUtf8).c_str());
    return;
  }

  ArgumentBlock block;
  block.values.resize(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    auto arg = GObjectPtr<JSCValue>::Adopt(
        jsc_value_object_get_property_at_index(argsValue.get(), static_cast<guint>(k)));
    // Last argument first, as automation passes them.
    VariantFromJs(arg.get(), &block.values[static_cast<size_t>(count - 1 - k)]);
  }

  // The host may change or drop external, or close the view, while it runs.
  ATL::CComPtr<IDispatch> external = m_external;
  LPOLESTR names[] = {&name[0]};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    external.Release();
    const std::string text = "external has no method " + nameUtf8 + " (" + HexStatus(hr) + ")";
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
  external.Release();  // nothing below needs it; the host may have let go of it meanwhile
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  if (FAILED(hr)) {
    VariantClear(&result);
    const std::string text = "external." + nameUtf8 + " failed (" + HexStatus(hr) + ")";
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return;
  }
  auto answer = GObjectPtr<JSCValue>::Adopt(JsFromVariant(jsc_value_get_context(message), result));
  VariantClear(&result);
  webkit_script_message_reply_return_value(reply, answer.get());
}

}  // namespace platform::gtk
