#pragma once
// A top-level window of a given class on an X display, as another program would show one;
// destroyed with the object.
#include <QString>
#include <cstdint>

namespace testing_support {

class X11TestWindow {
 public:
  X11TestWindow(const QString& display, const QString& className);
  ~X11TestWindow();
  X11TestWindow(const X11TestWindow&) = delete;
  X11TestWindow& operator=(const X11TestWindow&) = delete;
  bool created() const { return window_ != 0; }

 private:
  void* connection_ = nullptr;
  uint32_t window_ = 0;
};

}  // namespace testing_support
