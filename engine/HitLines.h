#pragma once
// The lines around the hits of a search, read from the document file (through the reader the
// search holds) by the viewer's line rule: the character at the offset and up to 2048 characters
// each way, up to the nearest CR or LF. Unlike the viewer's window this reads wherever the offset
// lies (1 KB or 3 GB into the file), and it draws nothing, so a run with a hit in every document
// stays close to the speed of reading the file.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class DocumentReader;

namespace hitlines {

class HitLineReader {
 public:
  static constexpr int MaxLength = 2048;  // the viewer's MaxLength

  HitLineReader();
  ~HitLineReader();
  // Reads through reader: charSize 1 for the 8-bit kinds, 2 for UTF-16 (bigEndian after the
  // mark FE FF).
  void attach(std::shared_ptr<DocumentReader> reader, int charSize);
  // Reads through a reader of its own; false when the file cannot be opened.
  bool open(const QString& windowsPath, int charSize);
  void close();

  // The line's bytes; empty when the offset lies beyond the end of the file. lineStart gets
  // the offset of its first byte.
  QByteArray lineBytes(int64_t offset, int64_t* lineStart = nullptr);
  // The line as UTF-16 (UTF-16 documents).
  QString lineWide(int64_t offset);
  int64_t fileSize() const { return size_; }

 private:
  char16_t charAt(const QByteArray& window, int64_t start, int64_t offset) const;

  std::shared_ptr<DocumentReader> reader_;
  int charSize_ = 1;
  bool bigEndian_ = false;
  int64_t size_ = 0;
};

}  // namespace hitlines
