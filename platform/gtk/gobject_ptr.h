// Owning handles for GLib/GTK objects and signal connections, so that every
// reference and every handler is given back on every path.
#pragma once

#include <windows.h>  // first: GLib leaves TRUE and FALSE alone when defined

#include <glib-object.h>

#include <utility>

namespace platform::gtk {

// One strong reference to a GObject.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" result).
  static GObjectPtr Adopt(T* object) {
    GObjectPtr p;
    p.m_object = object;
    return p;
  }
  // Adds a reference of its own (a "transfer none" result); a floating
  // reference is sunk.
  static GObjectPtr Retain(T* object) {
    GObjectPtr p;
    p.m_object = object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
    return p;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset() {
    if (T* old = std::exchange(m_object, nullptr)) g_object_unref(old);
  }
  T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};

// A GError that is freed when it goes out of scope; pass out() where GLib
// asks for a GError**.
class GErrorPtr {
 public:
  GErrorPtr() = default;
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;
  ~GErrorPtr() { g_clear_error(&m_error); }
  GError** out() {
    g_clear_error(&m_error);
    return &m_error;
  }
  GError* get() const { return m_error; }
  explicit operator bool() const { return m_error != nullptr; }
  const char* message() const { return m_error ? m_error->message : ""; }

 private:
  GError* m_error = nullptr;
};

// A string GLib allocated (g_free).
class GCharPtr {
 public:
  explicit GCharPtr(char* text = nullptr) : m_text(text) {}
  GCharPtr(const GCharPtr&) = delete;
  GCharPtr& operator=(const GCharPtr&) = delete;
  ~GCharPtr() { g_free(m_text); }
  const char* get() const { return m_text; }
  explicit operator bool() const { return m_text != nullptr; }

 private:
  char* m_text;
};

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

// A GLib main-loop source (a timeout) removed when this goes out of scope.
class SourceId {
 public:
  SourceId() = default;
  explicit SourceId(guint id) : m_id(id) {}
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  ~SourceId() { Remove(); }
  void Remove() {
    if (m_id) g_source_remove(std::exchange(m_id, 0u));
  }
  // The source has run and removed itself (returned G_SOURCE_REMOVE).
  void Forget() { m_id = 0; }

 private:
  guint m_id = 0;
};

}  // namespace platform::gtk
