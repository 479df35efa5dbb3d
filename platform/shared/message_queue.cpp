// The thread message queue, message sending and dispatching, registered
// messages and DefWindowProcW. The program has one UI thread; the queue is
// that thread's. Posting takes a lock so that a backend may post from a
// helper thread, but windows are used only on the UI thread.
#include <windows.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "window_core.h"
#include "window_registry.h"

using platform::Backend;
using platform::detail::FindEntry;
using platform::detail::IsSelfOrDescendant;
using platform::detail::WindowEntry;

namespace {

struct Queue {
  std::mutex lock;
  std::deque<MSG> messages;
  unsigned long long postedCount = 0;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

DWORD MessageTime() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m = {hwnd, msg, wParam, lParam, MessageTime(), Backend().CursorPos()};
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.messages.push_back(m);
  ++q.postedCount;
}

// GetMessageW's filters: a window (and its children), or (HWND)-1 for
// thread messages only; a message range, where 0..0 means all and WM_QUIT
// always passes.
bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd) return false;
  } else if (hwnd && !IsSelfOrDescendant(m.hwnd, hwnd)) {
    return false;
  }
  if (m.message == WM_QUIT || (filterMin == 0 && filterMax == 0)) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

bool TakeMatching(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
    if (Matches(*it, hwnd, filterMin, filterMax)) {
      *out = *it;
      if (remove) q.messages.erase(it);
      return true;
    }
  }
  return false;
}

struct RegisteredMessage {
  std::wstring name;
  UINT id;
};

}  // namespace

bool platform::MessageQueueHasMessages() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  return !q.messages.empty();
}

unsigned long long platform::MessagesPostedCount() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  return q.postedCount;
}

extern "C" {

// A null window posts a thread message.
BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !FindEntry(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Enqueue(hwnd, msg, wParam, lParam);
  return TRUE;
}

// WM_QUIT takes its place in the queue behind what was posted before it.
void WINAPI PostQuitMessage(int exitCode) {
  Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(exitCode)), 0);
}

LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry || !entry->record.proc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return entry->record.proc(hwnd, msg, wParam, lParam);
}

// Waits through the backend while nothing matches. A wait that brings no
// new message means none can come (no display): that is the error result
// -1, never a wait without end.
BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  while (!TakeMatching(msg, hwnd, filterMin, filterMax, true)) {
    const unsigned long long before = platform::MessagesPostedCount();
    Backend().WaitForMessages();
    if (platform::MessagesPostedCount() == before && !TakeMatching(msg, hwnd, filterMin, filterMax, false))
      return -1;
  }
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return FALSE;
  return TakeMatching(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Character messages are not generated; the program does not use them.
BOOL WINAPI TranslateMessage(const MSG*) { return TRUE; }

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// The same name (letter case aside) gives the same identifier, from 0xC000.
UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  if (!name || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  static std::vector<RegisteredMessage> registered;
  for (const RegisteredMessage& r : registered)
    if (platform::detail::SameNameIgnoringCase(r.name, name)) return r.id;
  const UINT id = 0xC000 + static_cast<UINT>(registered.size());
  if (id > 0xFFFF) return 0;
  registered.push_back({name, id});
  return id;
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      entry->record.title = text ? text : L"";
      Backend().ApplyTitle(entry->record);
      return TRUE;
    }
    case WM_GETTEXT:
      return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return GetWindowTextLengthW(hwnd);
    case WM_NCLBUTTONDOWN: {
      // A press on the caption moves the window, one on the frame sizes it.
      const int hitTest = static_cast<int>(wParam);
      if (hitTest == HTCAPTION || (hitTest >= HTLEFT && hitTest <= HTBOTTOMRIGHT))
        Backend().BeginDrag(entry->record, hitTest);
      return 0;
    }
    default:
      return 0;
  }
}

}  // extern "C"
