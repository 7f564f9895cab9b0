// Koridex: lists every file of one NTFS drive from its master file table for the main
// program. Started with "open" and the drive letter; ends itself when the list is written.
#include <QApplication>

#include "filelist/KoridexForm.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedApplication.h"
#include "platform/ntfs/Volumes.h"

int main(int argc, char** argv) {
  platform::useLargeMemoryPages(argv);
  // The class part of the window's WM_CLASS, by which the window is known as the design's.
  QApplication::setApplicationName("TMainForm");
  platform::GuardedApplication app(argc, argv);
  platform::setApplicationTitle("Koridex");
  TMainForm form;
  if (form.refused()) return form.exitCode();
  form.show();
  return app.exec();
}
