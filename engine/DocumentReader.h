#pragma once
// A document file as the engines read it: one handle, opened for reading and shared with every
// other reader and writer, that the stream search and the lines around its hits read alike; the
// file's stamp; and a window of bytes read a little ahead for the short reads around a place.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "engine/StreamSearch.h"
#include "platform/files/WinFiles.h"

class DocumentReader : public TKvSearchStream {
 public:
  // False when the file cannot be opened (lastError() tells why).
  bool open(const QString& windowsPath);
  int lastError() const { return file_.lastError(); }

  int64_t size() override { return file_.size(); }
  bool seek(int64_t offset) override { return file_.seek(offset); }
  int64_t read(char* buffer, int64_t count) override { return file_.read(buffer, count); }
  std::optional<platform::FileStamp> stamp() override { return file_.stamp(); }

  // Makes the bytes [from, to) of a file of fileSize bytes available in window(), as far as
  // the file reaches, reading at least 16 KiB ahead; true when all of them are there.
  bool fillWindow(int64_t from, int64_t to, int64_t fileSize);
  const QByteArray& window() const { return window_; }
  int64_t windowStart() const { return windowStart_; }

 private:
  platform::WinFile file_;
  QByteArray window_;
  int64_t windowStart_ = 0;
};
