// Window classes and the table of live windows.
#include <windows.h>

#include <map>
#include <memory>
#include <vector>

#include "window_core.h"
#include "window_registry.h"

namespace platform::detail {

namespace {

// Class atoms start where Windows starts its string atoms.
constexpr ATOM kFirstClassAtom = 0xC000;

// Each class sits in its own heap object, so a pointer from FindClass stays good while the vector
// grows. It dies only when UnregisterClassW erases that class.
std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}

// Keyed by the handle's value; handles grow, so the order is creation order.
std::map<uintptr_t, std::unique_ptr<WindowEntry>>& Entries() {
  static std::map<uintptr_t, std::unique_ptr<WindowEntry>> entries;
  return entries;
}

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

}  // namespace

// A null `b` matches nothing, not even an empty `a`. The last test makes both names end together:
// "Button" against "ButtonEx" passes all six letters, then fails because b[6] is 'E' and not the
// terminator.
bool SameNameIgnoringCase(const std::wstring& a, const wchar_t* b) {
  if (!b) return false;
  size_t i = 0;
  for (; i < a.size(); ++i)
    if (b[i] == 0 || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return b[i] == 0;
}

WindowEntry* FindEntry(HWND hwnd) {
  auto it = Entries().find(reinterpret_cast<uintptr_t>(hwnd));
  return it == Entries().end() ? nullptr : it->second.get();
}

// Climbs from `candidate` through the parents. The climb stops at the first window without
// WS_CHILD, because there `parent` names an owner, and an owned dialog must not count as part of
// its owner.
bool IsSelfOrDescendant(HWND candidate, HWND ancestor) {
  for (HWND h = candidate; h;) {
    if (h == ancestor) return true;
    WindowEntry* e = FindEntry(h);
    if (!e || !e->record.IsChild()) return false;
    h = e->record.parent;
  }
  return false;
}

WindowEntry& AddEntry() {
  // Even values well above the integer-resource range, far from the
  // desktop's pseudo-handle.
  static uintptr_t next = 0x00020000;
  // The step comes before the use, so the first window gets 0x20010 and the next 0x20020. The
  // counter never goes back, so a stale handle finds no entry instead of a newer window.
  next += 0x10;
  auto entry = std::make_unique<WindowEntry>();
  entry->record.hwnd = reinterpret_cast<HWND>(next);
  WindowEntry& result = *entry;
  Entries()[next] = std::move(entry);
  return result;
}

// Frees the entry, so every WindowEntry or WindowRecord pointer to this window dangles afterwards.
// An unknown handle is ignored.
void RemoveEntry(HWND hwnd) { Entries().erase(reinterpret_cast<uintptr_t>(hwnd)); }

WindowClass* FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  for (auto& c : Classes()) {
    // An atom travels in the pointer's own value and must not be read as a string, so this test
    // has to come before any comparison of names.
    if (IS_INTRESOURCE(name) ? c->atom == reinterpret_cast<ULONG_PTR>(name)
                             : SameNameIgnoringCase(c->name, name))
      return c.get();
  }
  return nullptr;
}

HWND& FocusHandle() {
  static HWND focus = nullptr;
  return focus;
}

}  // namespace platform::detail

namespace platform {

WindowRecord* FindWindowRecord(HWND hwnd) {
  detail::WindowEntry* entry = detail::FindEntry(hwnd);
  return entry ? &entry->record : nullptr;
}

void ForEachWindow(const std::function<void(WindowRecord&)>& visit) {
  // Collect first: the visitor may create or destroy windows.
  std::vector<HWND> handles;
  for (auto& [handle, entry] : detail::Entries()) handles.push_back(entry->record.hwnd);
  // Each handle is looked up again just before its visit, so a window destroyed by an earlier
  // visit is skipped. One created during the walk is not visited.
  for (HWND hwnd : handles)
    if (WindowRecord* record = FindWindowRecord(hwnd)) visit(*record);
}

}  // namespace platform

using platform::detail::Classes;
using platform::detail::FindClass;
using platform::detail::WindowClass;

extern "C" {

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName ||
      IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == 0 || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Names that differ only in ASCII case count as the same class here.
  if (FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  static ATOM nextAtom = platform::detail::kFirstClassAtom;
  auto entry = std::make_unique<WindowClass>();
  entry->atom = nextAtom++;
  entry->name = wc->lpszClassName;
  entry->info = *wc;
  // The caller's string may vanish after the call, so the copied info is pointed at the entry's
  // own name. The entry is never moved, which keeps that pointer good.
  entry->info.lpszClassName = entry->name.c_str();
  entry->info.lpszMenuName = nullptr;  // menus are not kept
  ATOM atom = entry->atom;
  Classes().push_back(std::move(entry));
  return atom;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR className, LPWNDCLASSEXW wc) {
  WindowClass* found = FindClass(className);
  if (!found || !wc) {
    // A found class means that the missing output buffer was the reason for the failure.
    SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = found->info;
  // Windows answers with the class atom.
  return found->atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
  WindowClass* found = FindClass(className);
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows record their class by name, not by pointer, so use is found by comparing names.
  bool inUse = false;
  platform::ForEachWindow([&](platform::WindowRecord& w) {
    if (platform::detail::SameNameIgnoringCase(w.className, found->name.c_str())) inUse = true;
  });
  if (inUse) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& classes = Classes();
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (it->get() == found) {
      classes.erase(it);
      break;
    }
  }
  return TRUE;
}

}  // extern "C"
