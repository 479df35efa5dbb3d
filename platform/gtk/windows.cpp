// The GTK window backend: each Windows window is a GTK widget, top-level
// windows are GtkWindows on X11, and GTK's events become window messages.
#include <windows.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "frame_extents.h"
#include "keys.h"
#include "native_window.h"
#include "text.h"
#include "web_context.h"
#include "window_core.h"

namespace platform::gtk {
namespace {

// How long to wait for the window manager's answers (frame extents, a
// maximise taking effect); a manager that never answers must not hang us.
constexpr guint kWindowManagerTimeoutMs = 1000;

enum class GtkState { NotTried, Ready, Failed };
GtkState g_gtkState = GtkState::NotTried;

// GTK is initialised by the first window, so a run that creates none never
// opens the display. Positions need the X11 backend.
bool EnsureGtk() {
  if (g_gtkState == GtkState::NotTried) {
    gdk_set_allowed_backends("x11");
    PrepareWebEngine();
    g_gtkState = gtk_init_check(nullptr, nullptr) ? GtkState::Ready : GtkState::Failed;
  }
  return g_gtkState == GtkState::Ready;
}

NativeWindow* NativeOf(const WindowRecord& window) {
  return static_cast<NativeWindow*>(window.native);
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// The window manager hints the Windows styles stand for. Caption and system
// menu alone: move and close only. A maximise, a restore or a size loop
// that the program asked for is allowed for as long as it runs (a Windows
// program may do these to any window; xfwm4 refuses them, and even the
// restore, to a window whose hints forbid them).
void ApplyStyleHints(NativeWindow& native, DWORD style) {
  GdkWindow* gdkWindow = gtk_widget_get_window(native.outer.get());
  if (!gdkWindow) return;
  const bool caption = (style & WS_CAPTION) == WS_CAPTION;
  int decorations = 0;
  int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
  if (caption) decorations |= GDK_DECOR_BORDER | GDK_DECOR_TITLE;
  if (style & WS_BORDER) decorations |= GDK_DECOR_BORDER;
  if (style & WS_SYSMENU) decorations |= GDK_DECOR_MENU;
  if (style & WS_THICKFRAME) {
    decorations |= GDK_DECOR_RESIZEH | GDK_DECOR_BORDER;
    functions |= GDK_FUNC_RESIZE;
  }
  if (style & WS_MINIMIZEBOX) {
    decorations |= GDK_DECOR_MINIMIZE;
    functions |= GDK_FUNC_MINIMIZE;
  }
  if (style & WS_MAXIMIZEBOX) {
    decorations |= GDK_DECOR_MAXIMIZE;
    functions |= GDK_FUNC_MAXIMIZE;
  }
  if (native.stateWaits > 0 || native.stateRequested)
    functions |= GDK_FUNC_MAXIMIZE | GDK_FUNC_RESIZE;
  if (native.resizeDragAllowed) functions |= GDK_FUNC_RESIZE;
  gdk_window_set_decorations(gdkWindow, static_cast<GdkWMDecoration>(decorations));
  gdk_window_set_functions(gdkWindow, static_cast<GdkWMFunction>(functions));
  gdk_display_flush(gdk_window_get_display(gdkWindow));
}

// The outer rectangle of a top-level window from its client origin and size.
RECT OuterRect(const NativeWindow& native, int x, int y, int width, int height) {
  const FrameExtents& f = native.frame;
  return {x - f.left, y - f.top, x + width + f.right, y + height + f.bottom};
}

void RequestClientGeometry(NativeWindow& native, const RECT& outer) {
  const FrameExtents& f = native.frame;
  // GTK refuses a size of 0; a window of zero size is hidden anyway.
  native.requestedWidth = std::max<int>(1, Width(outer) - f.left - f.right);
  native.requestedHeight = std::max<int>(1, Height(outer) - f.top - f.bottom);
  GtkWindow* window = GTK_WINDOW(native.outer.get());
  // With the default north-west gravity the position is the frame's corner.
  gtk_window_move(window, outer.left, outer.top);
  gtk_window_resize(window, native.requestedWidth, native.requestedHeight);
}

bool IsMaximizedNow(const NativeWindow& native) {
  GdkWindow* gdkWindow = gtk_widget_get_window(native.outer.get());
  return gdkWindow && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_MAXIMIZED);
}

bool RectsEqual(const RECT& a, const RECT& b) { return std::equal(&a.left, &a.left + 4, &b.left); }

// ---- GTK events to window messages ------------------------------------------

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  // The window's procedure decides; DefWindowProcW destroys the window.
  SendMessageW(static_cast<NativeWindow*>(data)->hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

bool IsInside(HWND candidate, HWND topLevel) {
  for (HWND h = candidate; h; h = GetParent(h)) {
    if (h == topLevel) return true;
    WindowRecord* r = FindWindowRecord(h);
    if (!r || !r->IsChild()) return false;
  }
  return false;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  const WPARAM vk = VirtualKeyFromKeyval(event->keyval);
  if (vk) {
    // Queued for the window with the keyboard focus, as Windows does.
    HWND target = GetFocus();
    if (!target || !IsInside(target, native->hwnd)) target = native->hwnd;
    const UINT msg = (event->state & GDK_MOD1_MASK) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    PostMessageW(target, msg, vk, KeyMessageLParam(*event));
  }
  return FALSE;  // the focused widget (the web view) still gets the key
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  WindowRecord* record = FindWindowRecord(native->hwnd);
  if (!record) return FALSE;
  native->clientGeometry = {event->x, event->y, event->width, event->height};
  const RECT outer = OuterRect(*native, event->x, event->y, event->width, event->height);
  const RECT before = record->rect;
  if (RectsEqual(outer, before)) return FALSE;
  const bool sizeChanged = Width(outer) != Width(before) || Height(outer) != Height(before);
  const bool requested =
      event->width == native->requestedWidth && event->height == native->requestedHeight;
  NotifyWindowRectChanged(native->hwnd, outer);
  if (sizeChanged && !requested && native->stateWaits == 0) {
    // An interactive resize. The record already holds the new size, so the
    // window fits its children to the size it now has, not the one before.
    RECT sizing = outer;
    SendMessageW(native->hwnd, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&sizing));
    native->requestedWidth = event->width;
    native->requestedHeight = event->height;
  }
  return FALSE;
}

bool StepTowardsWantedState(NativeWindow& native, WindowRecord& record);

bool LeftButtonHeld() {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &mask);
  return (mask & GDK_BUTTON1_MASK) != 0;
}

// The pointer comes back to the window without the button: the window
// manager's size loop has ended, and the hints forbid resizing again.
// (X tells a client nothing else about the end of the manager's loop.)
gboolean OnPointerEnter(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  if (!native->resizeDragAllowed || (event->state & GDK_BUTTON1_MASK)) return FALSE;
  native->resizeDragAllowed = false;
  if (WindowRecord* record = FindWindowRecord(native->hwnd)) ApplyStyleHints(*native, record->style);
  return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  const bool minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
  const bool maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  NotifyWindowStateChanged(native->hwnd, minimized, maximized);
  // The window manager's answer to a request no ShowWindow waits for any
  // more (it gave up): go on towards the state the program wants.
  if (native->stateWaits == 0 && (native->stateRequested || native->normalRect))
    if (WindowRecord* record = FindWindowRecord(native->hwnd)) StepTowardsWantedState(*native, *record);
  return FALSE;
}

gboolean OnProperty(GtkWidget*, GdkEventProperty* event, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  if (!IsFrameExtentsEvent(*event)) return FALSE;
  const auto extents = ReadFrameExtents(GTK_WINDOW(native->outer.get()));
  if (!extents) return FALSE;
  const FrameExtents& old = native->frame;
  if (extents->left == old.left && extents->top == old.top && extents->right == old.right &&
      extents->bottom == old.bottom)
    return FALSE;
  native->frame = *extents;
  WindowRecord* record = FindWindowRecord(native->hwnd);
  if (!record) return FALSE;
  // xfwm4 changes the frame when it maximises or restores. Then the window
  // manager places the window: the outer rectangle follows the client.
  // Otherwise the outer rectangle is what the program set: keep it, fit
  // the client.
  if (native->stateWaits > 0 || IsMaximizedNow(*native)) {
    const GdkRectangle& c = native->clientGeometry;
    NotifyWindowRectChanged(native->hwnd, OuterRect(*native, c.x, c.y, c.width, c.height));
  } else {
    RequestClientGeometry(*native, record->rect);
  }
  return FALSE;
}

// Asks the window manager to maximise or to restore, as the latest
// ShowWindow wants, with the hints allowing it; a maximise remembers the
// rectangle to restore to.
void RequestWantedState(NativeWindow& native, const WindowRecord& record) {
  GtkWindow* gtkWindow = GTK_WINDOW(native.outer.get());
  native.stateRequested = native.wantMaximized;
  ApplyStyleHints(native, record.style);
  if (native.wantMaximized) {
    native.normalRect = record.rect;
    native.normalRectRequested = false;
    gtk_window_maximize(gtkWindow);
  } else {
    gtk_window_unmaximize(gtkWindow);
  }
}

// A restored window goes back to the rectangle from before the maximise:
// asks for it once; true when the window is there.
bool BackAtNormalRect(NativeWindow& native, const WindowRecord& record) {
  if (!RectsEqual(record.rect, *native.normalRect)) {
    // xfwm4 restores a rectangle of its own; ours is the program's.
    if (!native.normalRectRequested) RequestClientGeometry(native, *native.normalRect);
    native.normalRectRequested = true;
    return false;
  }
  native.normalRect.reset();
  return true;
}

// One step towards the state the latest ShowWindow wants: asks the window
// manager for it, or for the rectangle from before the maximise. One
// request is in flight at a time, so that no answer is missed (xfwm4 may
// answer two at once with one property change). True once the window shows
// that state, a restored window at its rectangle.
bool StepTowardsWantedState(NativeWindow& native, WindowRecord& record) {
  const bool shown = IsMaximizedNow(native);
  if (native.stateRequested == shown) native.stateRequested.reset();
  if (native.stateRequested) return false;
  if (shown != native.wantMaximized) {
    RequestWantedState(native, record);
    return false;
  }
  if (!shown && native.normalRect && !BackAtNormalRect(native, record)) return false;
  if (native.stateWaits == 0) ApplyStyleHints(native, record.style);
  return true;
}

// Waits (on events; at most the manager's timeout) until the window shows
// the state the latest ShowWindow wants, so that the caller sees its size.
// The loop serves whatever arrives meanwhile, a page's next call among
// them; a call that changes the state again waits in a nested loop, and
// every wait ends on the latest request's state.
void SettleMaximizedState(HWND hwnd) {
  WindowRecord* record = FindWindowRecord(hwnd);
  NativeWindow* native = record ? NativeOf(*record) : nullptr;
  if (!native) return;
  ++native->stateWaits;
  bool timedOut = false;
  SourceId timeout(g_timeout_add(
      kWindowManagerTimeoutMs,
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut));
  while (!StepTowardsWantedState(*native, *record) && !timedOut) {
    g_main_context_iteration(nullptr, TRUE);
    record = FindWindowRecord(hwnd);
    if (!record || NativeOf(*record) != native) {  // destroyed meanwhile
      if (timedOut) timeout.release();  // it removed itself
      return;
    }
  }
  if (timedOut) timeout.release();  // it removed itself
  // A late answer is still followed (OnWindowState); the hints stay open
  // until then.
  if (--native->stateWaits == 0 && !native->stateRequested) ApplyStyleHints(*native, record->style);
}

void ShowMinimized(NativeWindow& native) {
  gtk_widget_show(native.outer.get());
  gtk_window_iconify(GTK_WINDOW(native.outer.get()));
}

// Shown in the state it has, activated.
void ShowActivated(NativeWindow& native) {
  gtk_widget_show(native.outer.get());
  gtk_window_present(GTK_WINDOW(native.outer.get()));
}

// Shown maximised or restored, and activated. Waits, so that the caller
// sees the maximised or restored size.
void ShowPlaced(NativeWindow& native, HWND hwnd, bool maximized) {
  native.wantMaximized = maximized;
  gtk_window_deiconify(GTK_WINDOW(native.outer.get()));
  ShowActivated(native);
  SettleMaximizedState(hwnd);
}

GdkWindowEdge EdgeOf(int hitTest) {
  switch (hitTest) {
    case HTLEFT: return GDK_WINDOW_EDGE_WEST;
    case HTRIGHT: return GDK_WINDOW_EDGE_EAST;
    case HTTOP: return GDK_WINDOW_EDGE_NORTH;
    case HTTOPLEFT: return GDK_WINDOW_EDGE_NORTH_WEST;
    case HTTOPRIGHT: return GDK_WINDOW_EDGE_NORTH_EAST;
    case HTBOTTOM: return GDK_WINDOW_EDGE_SOUTH;
    case HTBOTTOMLEFT: return GDK_WINDOW_EDGE_SOUTH_WEST;
    default: return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
}

class GtkWindowBackend final : public WindowBackend {
 public:
  bool Create(WindowRecord& window) override {
    if (!EnsureGtk()) return false;
    auto native = std::make_unique<NativeWindow>();
    native->hwnd = window.hwnd;
    native->topLevel = !window.IsChild();
    if (native->topLevel) {
      if (!CreateTopLevel(window, *native)) return false;
    } else {
      GtkWidget* parentClient = ClientWidgetOf(window.parent);
      if (!parentClient) return false;
      native->outer = GObjectPtr<GtkWidget>::Retain(gtk_layout_new(nullptr, nullptr));
      native->client = native->outer.get();
      gtk_layout_put(GTK_LAYOUT(parentClient), native->client, window.rect.left, window.rect.top);
      gtk_widget_set_size_request(native->client, Width(window.rect), Height(window.rect));
    }
    gtk_widget_set_sensitive(native->outer.get(), window.enabled);
    window.native = native.release();
    return true;
  }

  void Destroy(WindowRecord& window) override {
    std::unique_ptr<NativeWindow> native(NativeOf(window));
    window.native = nullptr;
    if (!native) return;
    native->signals.clear();
    gtk_widget_destroy(native->outer.get());
  }

  void ApplyGeometry(WindowRecord& window) override {
    NativeWindow* native = NativeOf(window);
    if (!native) return;
    if (native->topLevel) {
      ApplyStyleHints(*native, window.style);
      RequestClientGeometry(*native, window.rect);
      return;
    }
    if (GtkWidget* parentClient = ClientWidgetOf(window.parent)) {
      gtk_layout_move(GTK_LAYOUT(parentClient), native->client, window.rect.left, window.rect.top);
      gtk_widget_set_size_request(native->client, Width(window.rect), Height(window.rect));
    }
  }

  void ApplyShow(WindowRecord& window, ShowState state) override {
    NativeWindow* native = NativeOf(window);
    if (!native) return;
    if (state == ShowState::Hidden) {
      gtk_widget_hide(native->outer.get());
      return;
    }
    if (!native->topLevel) {
      gtk_widget_show(native->outer.get());
      return;
    }
    switch (state) {
      case ShowState::Minimized: ShowMinimized(*native); return;
      case ShowState::Normal: ShowPlaced(*native, window.hwnd, false); return;
      case ShowState::Maximized: ShowPlaced(*native, window.hwnd, true); return;
      case ShowState::ShownInactive: gtk_widget_show(native->outer.get()); return;
      case ShowState::Shown: ShowActivated(*native); return;
      case ShowState::Hidden: return;  // hidden above
    }
  }

  void ApplyTitle(WindowRecord& window) override {
    NativeWindow* native = NativeOf(window);
    if (native && native->topLevel)
      gtk_window_set_title(GTK_WINDOW(native->outer.get()), WideToUtf8(window.title).c_str());
  }

  void ApplyAlpha(WindowRecord& window) override {
    NativeWindow* native = NativeOf(window);
    if (!native || !native->topLevel) return;
    // Only the alpha part of layered windows is realised; a colour key is not.
    const bool alpha = (window.exStyle & WS_EX_LAYERED) && (window.layeredFlags & LWA_ALPHA);
    gtk_widget_set_opacity(native->outer.get(), alpha ? window.alpha / 255.0 : 1.0);
  }

  void ApplyEnabled(WindowRecord& window) override {
    if (NativeWindow* native = NativeOf(window))
      gtk_widget_set_sensitive(native->outer.get(), window.enabled);
  }

  void ApplyFocus(WindowRecord& window) override {
    NativeWindow* native = NativeOf(window);
    if (native && gtk_widget_get_can_focus(native->client)) gtk_widget_grab_focus(native->client);
  }

  void ApplyForeground(WindowRecord& window) override {
    NativeWindow* native = NativeOf(window);
    if (native && native->topLevel) gtk_window_present(GTK_WINDOW(native->outer.get()));
  }

  void BeginDrag(WindowRecord& window, int hitTest) override {
    NativeWindow* native = NativeOf(window);
    if (!native || !native->topLevel) return;
    const POINT p = CursorPos();
    GtkWindow* gtkWindow = GTK_WINDOW(native->outer.get());
    if (hitTest == HTCAPTION) {
      gtk_window_begin_move_drag(gtkWindow, 1, p.x, p.y, GDK_CURRENT_TIME);
      return;
    }
    // The hints may forbid resizing (xfwm4 then moves the window instead):
    // allowed while the button that started the loop is held.
    if (LeftButtonHeld()) {
      native->resizeDragAllowed = true;
      ApplyStyleHints(*native, window.style);
    }
    gtk_window_begin_resize_drag(gtkWindow, EdgeOf(hitTest), 1, p.x, p.y, GDK_CURRENT_TIME);
  }

  FrameExtents Frame(const WindowRecord& window) override {
    const NativeWindow* native = NativeOf(window);
    return native && native->topLevel ? native->frame : FrameExtents{};
  }

  RECT DesktopRect() override {
    if (!EnsureGtk()) return {0, 0, 0, 0};
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return {0, 0, 0, 0};
    GdkRectangle g;
    gdk_monitor_get_geometry(monitor, &g);
    return {g.x, g.y, g.x + g.width, g.y + g.height};
  }

  POINT CursorPos() override {
    if (g_gtkState != GtkState::Ready) return {0, 0};
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return {0, 0};
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return {x, y};
  }

  void WaitForMessages() override {
    // Without a display nothing can ever arrive: the caller sees that.
    if (g_gtkState != GtkState::Ready) return;
    const unsigned long long before = MessagesPostedCount();
    while (MessagesPostedCount() == before && !MessageQueueHasMessages())
      g_main_context_iteration(nullptr, TRUE);
  }

 private:
  static bool CreateTopLevel(WindowRecord& window, NativeWindow& native) {
    GtkWidget* gtkWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    native.outer = GObjectPtr<GtkWidget>::Retain(gtkWindow);
    // Resizable at GTK level: a non-resizable GtkWindow is forced to its
    // content's size (GTK 3 behaviour; can go with a toolkit that honours an
    // explicit size for fixed windows). Whether the user may resize is the
    // hints' business.
    gtk_window_set_resizable(GTK_WINDOW(gtkWindow), TRUE);
    gtk_window_set_title(GTK_WINDOW(gtkWindow), WideToUtf8(window.title).c_str());
    if ((window.style & WS_CAPTION) != WS_CAPTION && !(window.style & WS_THICKFRAME))
      gtk_window_set_decorated(GTK_WINDOW(gtkWindow), FALSE);
    native.client = gtk_layout_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(gtkWindow), native.client);
    gtk_widget_show(native.client);
    gtk_widget_add_events(gtkWindow, GDK_PROPERTY_CHANGE_MASK | GDK_KEY_PRESS_MASK |
                                         GDK_STRUCTURE_MASK | GDK_ENTER_NOTIFY_MASK);

    gtk_widget_realize(gtkWindow);
    ApplyStyleHints(native, window.style);
    // The outer size is the program's; the frame must be known before the
    // first map to give the client its share.
    if (const auto extents = RequestFrameExtents(GTK_WINDOW(gtkWindow), kWindowManagerTimeoutMs))
      native.frame = *extents;
    native.signals.emplace_back(gtkWindow, "delete-event", G_CALLBACK(OnDeleteEvent), &native);
    native.signals.emplace_back(gtkWindow, "key-press-event", G_CALLBACK(OnKeyPress), &native);
    native.signals.emplace_back(gtkWindow, "configure-event", G_CALLBACK(OnConfigure), &native);
    native.signals.emplace_back(gtkWindow, "window-state-event", G_CALLBACK(OnWindowState),
                                &native);
    native.signals.emplace_back(gtkWindow, "property-notify-event", G_CALLBACK(OnProperty),
                                &native);
    native.signals.emplace_back(gtkWindow, "enter-notify-event", G_CALLBACK(OnPointerEnter),
                                &native);
    RequestClientGeometry(native, window.rect);
    return true;
  }
};

}  // namespace

GtkWidget* ClientWidgetOf(HWND hwnd) {
  WindowRecord* record = FindWindowRecord(hwnd);
  NativeWindow* native = record ? NativeOf(*record) : nullptr;
  return native ? native->client : nullptr;
}

}  // namespace platform::gtk

platform::WindowBackend& platform::Backend() {
  static gtk::GtkWindowBackend backend;
  return backend;
}
