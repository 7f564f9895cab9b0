/*
 * Finds and drives other programs' top-level windows through an xcb connection, and carries
 * messages between programs as client messages of one interned atom. X11Display either borrows the
 * application's own Qt connection (empty display name) or opens and owns one. Every query goes
 * through connection_ and the root window picked in its constructor, and a failed construction
 * leaves connection_ null so each method finds nothing. postMessage sends a client message with a
 * number and a wParam. PostedMessageReceiver, in the receiving program, filters the application's
 * native events for that atom and re-emits each one as a queued signal.
 */
#include "platform/x11/X11Windows.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr char kPostedMessageAtom[] = "_VARNIK_POSTED_MESSAGE";

// The native interface needs a QGuiApplication; under a plain QCoreApplication, or none, this is
// false.
bool onXcbPlatform() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
         QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_connection_t* applicationConnection() {
  if (!onXcbPlatform()) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// With onlyIfExists the server answers XCB_ATOM_NONE for an unknown name instead of creating the
// atom. Queries about window-manager atoms use it, and the posted-message atom is created so that
// both sides share it.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name, bool onlyIfExists = false) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name), nullptr);
  // A failed round trip reads as XCB_ATOM_NONE, which every caller treats as absent.
  if (!reply) return XCB_ATOM_NONE;
  xcb_atom_t atom = reply->atom;
  // xcb replies are allocated with malloc and must be released with free.
  std::free(reply);
  return atom;
}

// Reads a whole property; empty when the window or the property is missing.
QByteArray readProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                        xcb_atom_t type, uint8_t* formatOut = nullptr) {
  if (property == XCB_ATOM_NONE) return {};
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, type, 0, 1 << 20), nullptr);
  if (!reply) return {};
  QByteArray bytes;
  // A missing property comes back with type NONE; a property of another type comes back with no
  // value, so bytes stays empty.
  if (reply->type != XCB_ATOM_NONE) {
    int length = xcb_get_property_value_length(reply);
    bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    if (formatOut) *formatOut = reply->format;
  }
  std::free(reply);
  return bytes;
}

// Format-32 property data arrives in client byte order, four bytes per window id; a trailing
// partial group is ignored.
QList<xcb_window_t> windowList(const QByteArray& bytes) {
  QList<xcb_window_t> windows;
  for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
    uint32_t id;
    std::memcpy(&id, bytes.constData() + i, 4);
    windows.append(id);
  }
  return windows;
}

}  // namespace

X11Display::X11Display(const QString& displayName) {
  xcb_connection_t* c = nullptr;
  int screenNumber = 0;
  if (displayName.isEmpty()) {
    c = applicationConnection();
    if (!c) return;
  } else {
    // xcb_connect also sets screenNumber from the display name, e.g. ":0.1" gives screen 1.
    c = xcb_connect(displayName.toLocal8Bit().constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
      if (c) xcb_disconnect(c);
      return;
    }
    // Only a connection opened here is disconnected in the destructor; the borrowed Qt connection
    // stays with Qt.
    owned_ = true;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps to the requested screen; when there are fewer screens, it.rem reaches 0 and the check
  // below gives up.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    if (owned_) xcb_disconnect(c);
    owned_ = false;
    return;
  }
  root_ = it.data->root;
  connection_ = c;
}

X11Display::~X11Display() {
  if (owned_ && connection_) xcb_disconnect(static_cast<xcb_connection_t*>(connection_));
}

QList<TopLevelWindow> X11Display::topLevelWindows() const {
  QList<TopLevelWindow> result;
  auto* c = static_cast<xcb_connection_t*>(connection_);
  if (!c) return result;
  QList<xcb_window_t> ids =
      windowList(readProperty(c, root_, internAtom(c, "_NET_CLIENT_LIST", true), XCB_ATOM_WINDOW));
  // Without a window-manager list, the root's direct children stand in as the top-level windows.
  if (ids.isEmpty()) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr);
    if (tree) {
      xcb_window_t* children = xcb_query_tree_children(tree);
      for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) ids.append(children[i]);
      std::free(tree);
    }
  }
  xcb_atom_t netWmName = internAtom(c, "_NET_WM_NAME", true);
  // Both atoms are only looked up, not created; without UTF8_STRING, _NET_WM_NAME is skipped.
  xcb_atom_t utf8String = internAtom(c, "UTF8_STRING", true);
  for (xcb_window_t id : ids) {
    TopLevelWindow window;
    window.id = id;
    QByteArray name =
        utf8String != XCB_ATOM_NONE ? readProperty(c, id, netWmName, utf8String) : QByteArray();
    if (!name.isEmpty()) {
      window.title = QString::fromUtf8(name);
    } else {
      // WM_NAME is Latin-1 text (STRING); a UTF8_STRING here is taken as UTF-8.
      QByteArray legacy = readProperty(c, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
      window.title = QString::fromUtf8(legacy);
      if (window.title.contains(QChar::ReplacementCharacter))
        window.title = QString::fromLatin1(legacy);
    }
    QByteArray wmClass = readProperty(c, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // WM_CLASS holds the instance name and the class name, each ending in NUL. Example:
    // "xterm\0XTerm\0" gives className "XTerm"; without a NUL the class stays empty.
    qsizetype nul = wmClass.indexOf('\0');
    if (nul >= 0) {
      QByteArray classPart = wmClass.mid(nul + 1);
      qsizetype end = classPart.indexOf('\0');
      if (end >= 0) classPart.truncate(end);
      window.className = QString::fromLatin1(classPart);
    }
    result.append(window);
  }
  return result;
}

X11WindowId X11Display::findWindowByTitle(const QString& part, Qt::CaseSensitivity cs) const {
  // Every call reads the window list anew from the server; 0 means no match.
  for (const TopLevelWindow& window : topLevelWindows())
    if (window.title.contains(part, cs)) return window.id;
  return 0;
}

X11WindowId X11Display::findWindowByClass(const QString& className, Qt::CaseSensitivity cs) const {
  for (const TopLevelWindow& window : topLevelWindows())
    if (window.className.compare(className, cs) == 0) return window.id;
  return 0;
}

bool X11Display::windowExists(X11WindowId window) const {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  if (!c || window == 0) return false;
  // A get-attributes round trip that returns no reply means the window no longer exists.
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  if (!reply) return false;
  std::free(reply);
  return true;
}

bool X11Display::bringToFront(X11WindowId window) const {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  if (!windowExists(window)) return false;
  // A window manager following EWMH publishes _NET_SUPPORTING_WM_CHECK on the root.
  bool windowManager =
      !readProperty(c, root_, internAtom(c, "_NET_SUPPORTING_WM_CHECK", true), XCB_ATOM_WINDOW)
           .isEmpty();
  xcb_atom_t active = internAtom(c, "_NET_ACTIVE_WINDOW", true);
  if (windowManager && active != XCB_ATOM_NONE) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = active;
    event.data.data32[0] = 2;  // a request from a pager-like tool: honoured at once
    event.data.data32[1] = XCB_CURRENT_TIME;
    // A request to the window manager goes to the root window with the substructure masks, so the
    // manager intercepts it.
    xcb_send_event(c, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  } else {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  }
  // No reply is awaited, so the request must be flushed to leave the client.
  xcb_flush(c);
  return true;
}

bool X11Display::postMessage(X11WindowId window, uint32_t message, uint32_t wParam) const {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  if (!windowExists(window)) return false;
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  // Created if needed, so posting works even before any receiver has interned the atom.
  event.type = internAtom(c, kPostedMessageAtom);
  event.data.data32[0] = message;
  event.data.data32[1] = wParam;
  // No event mask: the event goes to the client that created the window. The checked request
  // waits for the server's answer, so the event is delivered before we return, even when the
  // poster exits right away (the server drops what a vanished client sent but it never read).
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                  reinterpret_cast<const char*>(&event)));
  if (!error) return true;
  std::free(error);
  return false;
}

void setWindowClass(X11WindowId window, const QString& className) {
  xcb_connection_t* c = applicationConnection();
  if (!c || !window) return;
  auto id = static_cast<xcb_window_t>(window);
  // WM_CLASS gets the executable's file name as instance, then the class, each ending in NUL.
  QByteArray value = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
  value += '\0';
  value += className.toLatin1();
  value += '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      uint32_t(value.size()), value.constData());
  xcb_flush(c);
}

struct PostedMessageReceiver::Filter : QAbstractNativeEventFilter {
  QPointer<PostedMessageReceiver> owner;
  xcb_atom_t atom = XCB_ATOM_NONE;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (atom == XCB_ATOM_NONE || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event delivered through SendEvent, which is how posted messages arrive.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (client->type != atom || client->format != 32) return false;
    const uint number = client->data.data32[0];
    const uint wParam = client->data.data32[1];
    // The receiver may be gone. The event is still consumed, so it reaches no other filter.
    if (owner) {
      QPointer<PostedMessageReceiver> target = owner;
      QMetaObject::invokeMethod(
          owner,
          [target, number, wParam] {
            // target is checked again when the queued call runs, since the receiver may be
            // destroyed in between.
            if (target) emit target->messagePosted(number, wParam);
          },
          Qt::QueuedConnection);
    }
    return true;
  }
};

PostedMessageReceiver::PostedMessageReceiver(QObject* parent)
    : QObject(parent), filter_(new Filter) {
  filter_->owner = this;
  // Off the xcb platform the filter is never installed and its atom stays XCB_ATOM_NONE.
  if (xcb_connection_t* c = applicationConnection()) {
    filter_->atom = internAtom(c, kPostedMessageAtom);
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
  }
}

PostedMessageReceiver::~PostedMessageReceiver() {
  // The application may already be destroyed when the receiver goes.
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

}  // namespace platform
