// The ATL module object and the binding of windows to their CWindowImpl
// objects (our stand-in for ATL's thunks).
#include <atlbase.h>
#include <atlwin.h>

#include <unordered_map>

namespace ATL {

CComModule* _pAtlModule = nullptr;

CComModule::CComModule() { _pAtlModule = this; }

CComModule::~CComModule() {
  // A module constructed later has taken over the pointer, and destroying an older one must not
  // clear it.
  if (_pAtlModule == this) _pAtlModule = nullptr;
}

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY*, HINSTANCE instance, const GUID*) {
  m_instance = instance;
  m_initialized = true;
  return S_OK;
}

void CComModule::Term() { m_initialized = false; }

namespace {

std::unordered_map<HWND, CMessageMap*>& Bindings() {
  // Built on first use, so it works even when called during static initialization. The map does
  // not own the objects; a binding must be removed before its object dies.
  static std::unordered_map<HWND, CMessageMap*> bindings;
  return bindings;
}

// One slot per thread, so windows being created on different threads do not take each other's
// object.
thread_local CMessageMap* t_creatingObject = nullptr;

}  // namespace

void AtlBindWindowObject(HWND hwnd, CMessageMap* object) { Bindings()[hwnd] = object; }

CMessageMap* AtlFindWindowObject(HWND hwnd) {
  auto it = Bindings().find(hwnd);
  return it == Bindings().end() ? nullptr : it->second;
}

void AtlUnbindWindowObject(HWND hwnd) { Bindings().erase(hwnd); }

void AtlSetCreatingObject(CMessageMap* object) { t_creatingObject = object; }

// Empties the slot as it reads it, so a second window created meanwhile does not receive the same
// object.
CMessageMap* AtlTakeCreatingObject() {
  CMessageMap* object = t_creatingObject;
  t_creatingObject = nullptr;
  return object;
}

ATOM AtlRegisterWindowClass(LPCWSTR className, WNDPROC proc, UINT style, HBRUSH background,
                            HCURSOR cursor) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  // A class that is already known is returned as it stands: its procedure, style, cursor and brush
  // stay, and the arguments given here are ignored.
  if (ATOM atom = static_cast<ATOM>(::GetClassInfoExW(nullptr, className, &existing))) return atom;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = _pAtlModule ? _pAtlModule->GetModuleInstance() : nullptr;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  return ::RegisterClassExW(&wc);
}

}  // namespace ATL
