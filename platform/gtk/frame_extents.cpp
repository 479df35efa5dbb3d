#include "frame_extents.h"  // windows.h before GLib, whose TRUE/FALSE are guarded

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "glib_handles.h"

namespace platform::gtk {
namespace {

GdkAtom FrameExtentsAtom() { return gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"); }

}  // namespace

bool IsFrameExtentsEvent(const GdkEventProperty& event) { return event.atom == FrameExtentsAtom(); }

std::optional<FrameExtents> ReadFrameExtents(GtkWindow* window) {
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return std::nullopt;
  Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // An X error, for instance from a window that has just gone, would otherwise reach the default
  // handler and end the program.
  gdk_x11_display_error_trap_push(gdk_window_get_display(gdkWindow));
  const int status = XGetWindowProperty(
      display, GDK_WINDOW_XID(gdkWindow),
      gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(gdkWindow), "_NET_FRAME_EXTENTS"),
      0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(gdkWindow));
  std::optional<FrameExtents> extents;
  // A missing property leaves the type as None, so this test covers absence as well as a wrong
  // layout.
  if (status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data) {
    const auto* v = reinterpret_cast<const long*>(data);  // format 32 comes as long
    // The property lists left, right, top, bottom, while the struct is filled as left, top, right,
    // bottom: 1, 2, 30, 4 becomes 1, 30, 2, 4.
    extents = FrameExtents{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]),
                           static_cast<LONG>(v[1]), static_cast<LONG>(v[3])};
  }
  if (data) XFree(data);
  return extents;
}

std::optional<FrameExtents> RequestFrameExtents(GtkWindow* window, guint timeoutMs) {
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return std::nullopt;
  GdkScreen* screen = gdk_window_get_screen(gdkWindow);
  if (!gdk_x11_screen_supports_net_wm_hint(screen,
                                           gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
    return std::nullopt;

  struct Wait {
    GMainLoopPtr loop;
    bool answered = false;
    bool timedOut = false;
  };
  Wait wait{GMainLoopPtr(g_main_loop_new(nullptr, FALSE))};
  auto onProperty = +[](GtkWidget*, GdkEventProperty* event, gpointer data) -> gboolean {
    auto* w = static_cast<Wait*>(data);
    if (IsFrameExtentsEvent(*event) && event->state == GDK_PROPERTY_NEW_VALUE) {
      w->answered = true;
      g_main_loop_quit(w->loop.get());
    }
    return FALSE;
  };
  gdk_window_set_events(gdkWindow,
                        static_cast<GdkEventMask>(gdk_window_get_events(gdkWindow) | GDK_PROPERTY_CHANGE_MASK));
  SignalConnection connection(window, "property-notify-event", G_CALLBACK(onProperty), &wait);

  Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(gdkWindow);
  event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(
      gdk_window_get_display(gdkWindow), "_NET_REQUEST_FRAME_EXTENTS");
  event.xclient.format = 32;
  XSendEvent(display, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);

  SourceId timeout(g_timeout_add(
      timeoutMs, +[](gpointer data) -> gboolean {
        auto* w = static_cast<Wait*>(data);
        w->timedOut = true;
        g_main_loop_quit(w->loop.get());
        return G_SOURCE_REMOVE;
      },
      &wait));
  // The answer may already be there (a manager that set it on realise).
  if (!ReadFrameExtents(window)) g_main_loop_run(wait.loop.get());
  if (wait.timedOut) timeout.release();  // it removed itself
  return ReadFrameExtents(window);
}

}  // namespace platform::gtk
