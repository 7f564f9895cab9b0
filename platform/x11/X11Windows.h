#pragma once
// Other programs' windows, as the X server knows them: top-level windows, their titles and
// classes, bringing one to the front, and the messages programs post one another. Without an
// X server (no DISPLAY, or the offscreen platform) nothing is found and nothing fails.
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform {

using X11WindowId = uint32_t;

struct TopLevelWindow {
  X11WindowId id = 0;
  QString title;      // _NET_WM_NAME (UTF-8), else WM_NAME
  QString className;  // the class part of WM_CLASS
};

// WM_USER + 4711: the message another program posts to ask the main program to close.
constexpr uint32_t CloseRequestMessage = 5735;
constexpr uint32_t CloseRequestWParam = 99;

// The windows of one X display. An empty display name means the display this program's
// windows live on: none at all unless the application runs on Qt's xcb platform.
class X11Display {
 public:
  explicit X11Display(const QString& displayName = {});
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  bool connected() const { return connection_ != nullptr; }

  // The window manager's _NET_CLIENT_LIST when it publishes one, else the root's children.
  QList<TopLevelWindow> topLevelWindows() const;
  // The first top-level window whose title contains the text (FindWindow-like searches).
  X11WindowId findWindowByTitle(const QString& part, Qt::CaseSensitivity cs) const;
  // The first top-level window of that class (any title); class names compare without regard
  // to case, as window classes do on Windows.
  X11WindowId findWindowByClass(const QString& className,
                                Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;
  bool windowExists(X11WindowId window) const;
  // _NET_ACTIVE_WINDOW request when the window manager supports it, else a raise.
  bool bringToFront(X11WindowId window) const;
  // PostMessage: a _VARNIK_POSTED_MESSAGE client message with the message number and wParam.
  // Returns once the server has taken it (false when the window is gone), so a poster may exit.
  bool postMessage(X11WindowId window, uint32_t message, uint32_t wParam) const;

 private:
  void* connection_ = nullptr;  // xcb_connection_t*, kept opaque so callers need no xcb header
  uint32_t root_ = 0;
  bool owned_ = false;
};

// Sets the class part of a top-level window's WM_CLASS; the caller passes the window's native
// id (QWidget::winId(), which creates the native window). Does nothing off the xcb platform.
void setWindowClass(X11WindowId window, const QString& className);

// Receives the messages other programs post to this program's windows and hands each on as
// a signal, queued, so that a handler may open dialogs. Installs itself on the application.
class PostedMessageReceiver : public QObject {
  Q_OBJECT
 public:
  explicit PostedMessageReceiver(QObject* parent = nullptr);
  ~PostedMessageReceiver() override;
 signals:
  void messagePosted(uint message, uint wParam);

 private:
  struct Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace platform
