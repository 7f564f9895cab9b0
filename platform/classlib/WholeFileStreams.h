#pragma once
// Whole files by Windows path, as every text-file routine of the system reads and writes them:
// read in one piece, or written beside the target and put in its place once complete. A
// failure throws the class library's VclError with the system's text.
#include <QByteArray>
#include <QString>

#include "platform/files/WholeFiles.h"
#include "platform/files/WinFiles.h"

namespace platform {

// Reads a whole file by Windows path. Throws VclError "Datei %s kann nicht geöffnet werden".
QByteArray readWholeFile(const QString& windowsPath, unsigned share);

// Writes a whole file beside its target and puts it in place only once every byte is stored,
// so a full disk or any other failed write leaves the earlier file exactly as it was. In a
// folder that refuses new files, a target that may be written is rewritten in place instead
// (written whole, cut to its new length, synced), as creating it anew would. Every failure
// throws VclError "Datei %s kann nicht erstellt werden" (the target's name), as DiskFullError
// when the volume had no room left.
class ReplacingFileWriter {
 public:
  explicit ReplacingFileWriter(const QString& windowsPath);
  ~ReplacingFileWriter();  // removes the file beside unless commit() succeeded
  ReplacingFileWriter(const ReplacingFileWriter&) = delete;
  ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

  void write(const void* data, qsizetype count);
  void commit();

 private:
  [[noreturn]] void fail();
  QString target_;
  bool inPlace_ = false;
  FileBeside beside_;  // the file beside the target, unless writing in place
  WinFile file_;       // the target itself, when writing in place
  bool committed_ = false;
};

}  // namespace platform
