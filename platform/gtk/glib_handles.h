// Owning handles for GLib, GTK and WebKit objects and signal connections, so
// that every reference and every handler is given back on every path.
#pragma once

#include <windows.h>  // first: GLib leaves TRUE and FALSE alone when defined

#include <glib-object.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

namespace platform::gtk {

// Owns one handle and gives it back with Free when it goes, on every path.
// Handle is a pointer, or an id whose zero means none (a main-loop source).
template <class Handle, auto Free>
class GOwned {
 public:
  GOwned() = default;
  // Takes over a handle the caller owns (a "transfer full" result).
  explicit GOwned(Handle handle) : m_handle(handle) {}
  GOwned(const GOwned&) = delete;
  GOwned& operator=(const GOwned&) = delete;
  GOwned(GOwned&& other) noexcept : m_handle(other.release()) {}
  GOwned& operator=(GOwned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~GOwned() { reset(); }

  // The old handle is given back last: freeing it may reach this owner.
  void reset(Handle handle = Handle{}) {
    if (Handle old = std::exchange(m_handle, handle)) Free(old);
  }
  // Lets go without freeing (a source that has removed itself).
  Handle release() { return std::exchange(m_handle, Handle{}); }
  // Where a call asks for a Handle* to fill (a GError**); frees what it held.
  Handle* out() {
    reset();
    return &m_handle;
  }
  Handle get() const { return m_handle; }
  explicit operator bool() const { return m_handle != Handle{}; }

 private:
  Handle m_handle{};
};

// One reference on a reference-counted object: Adopt takes over the
// caller's, Retain adds one of its own.
template <class T, auto Ref, auto Unref>
class GRef : public GOwned<T*, Unref> {
 public:
  GRef() = default;
  static GRef Adopt(T* object) { return GRef(object); }
  static GRef Retain(T* object) { return GRef(object ? static_cast<T*>(Ref(object)) : nullptr); }

 private:
  explicit GRef(T* object) : GOwned<T*, Unref>(object) {}
};

// A GObject; Retain sinks a floating reference.
template <class T>
using GObjectPtr = GRef<T, g_object_ref_sink, g_object_unref>;
// A string GLib allocated.
using GCharPtr = GOwned<char*, g_free>;
// An error GLib reported; pass out() where GLib asks for a GError**.
using GErrorPtr = GOwned<GError*, g_error_free>;
using GMainLoopPtr = GOwned<GMainLoop*, g_main_loop_unref>;
// A main-loop source (a timeout), removed when this goes.
using SourceId = GOwned<guint, g_source_remove>;
using TargetListPtr = GRef<GtkTargetList, gtk_target_list_ref, gtk_target_list_unref>;
using UserScriptPtr = GRef<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref>;
using ScriptReplyPtr =
    GRef<WebKitScriptMessageReply, webkit_script_message_reply_ref, webkit_script_message_reply_unref>;

// A signal handler connected for the life of this object. The instance is
// held weakly: if it is finalised first, there is nothing left to disconnect.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
      : m_instance(instance), m_id(g_signal_connect(instance, signal, callback, data)) {
    g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      if (other.m_instance) {
        g_object_remove_weak_pointer(G_OBJECT(other.m_instance), &other.m_instance);
        m_instance = std::exchange(other.m_instance, nullptr);
        g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
      }
      m_id = std::exchange(other.m_id, 0);
    }
    return *this;
  }
  ~SignalConnection() { Disconnect(); }

  void Disconnect() {
    if (m_instance) {
      g_object_remove_weak_pointer(G_OBJECT(m_instance), &m_instance);
      if (m_id) g_signal_handler_disconnect(m_instance, m_id);
    }
    m_instance = nullptr;
    m_id = 0;
  }

 private:
  gpointer m_instance = nullptr;
  gulong m_id = 0;
};

}  // namespace platform::gtk
