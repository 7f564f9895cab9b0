#include "tests/support/X11TestWindow.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <cstdlib>

namespace testing_support {

X11TestWindow::X11TestWindow(const QString& display, const QString& className) {
  xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return;
  }
  connection_ = c;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  window_ = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 100, 60, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  // WM_CLASS: instance and class, each ending in a zero byte.
  const QByteArray value = QByteArray("sibling") + '\0' + className.toLatin1() + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      uint32_t(value.size()), value.constData());
  xcb_map_window(c, window_);
  // A round trip: the window exists for every other client once this returns.
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

X11TestWindow::~X11TestWindow() {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  if (!c) return;
  if (window_) xcb_destroy_window(c, window_);
  xcb_flush(c);
  xcb_disconnect(c);
}

}  // namespace testing_support
