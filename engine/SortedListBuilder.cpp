#include "engine/SortedListBuilder.h"

#include <chrono>

#include "engine/DatabaseFiles.h"
#include "engine/DriveLetters.h"

#include "common/WriteToStream.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "platform/classlib/MessagePump.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "platform/text/Utf16Bytes.h"

namespace {

// Lets messages through at every place the run names, but at most once per interval of work
// (the throttled pump); the clock is asked only every 64 places, since there is one per word.
class MessagePump {
 public:
  explicit MessagePump(SortedListRunHost& host)
      : host_(host),
        everyPlace_(host.messageIntervalMs() <= 0),
        pump_(std::chrono::milliseconds(host.messageIntervalMs()),
              [&host] { host.processMessages(); }) {}
  void operator()() {
    if (everyPlace_) {
      host_.processMessages();
    } else if (++places_ % 64 == 0) {
      pump_.tick();
    }
  }
  void now() { host_.processMessages(); }

 private:
  SortedListRunHost& host_;
  bool everyPlace_;
  uint32_t places_ = 0;
  platform::ThrottledMessagePump pump_;
};

// A trimmed line that starts a document: "#" with its first ":\" at the third position.
bool isDocumentStart(QStringView line) {
  return line.startsWith(u'#') && line.indexOf(QLatin1String(":\\")) == 2;
}

// Calls `line` for every line of the text (ends at CR LF, CR or LF; a break at the very end
// starts no further line) until it returns false.
template <typename Line>
void forEachLine(QStringView text, Line line) {
  const qsizetype n = text.size();
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  qsizetype start = 0;
  while (start < n) {
    qsizetype end = start;
    while (end < n && units[end] != u'\r' && units[end] != u'\n') ++end;
    if (!line(text.sliced(start, end - start))) return;
    if (end < n && units[end] == u'\r' && end + 1 < n && units[end + 1] == u'\n') ++end;
    start = end + 1;
  }
}

QStringList listPieces(const QString& tempFolder) {
  QStringList pieces;
  platform::FileFinder finder(tempFolder + "*.txt", 0x3F);
  platform::FindData found;
  while (finder.next(found))
    if (!(found.attributes & platform::FILE_ATTRIBUTE_DIRECTORY)) pieces << tempFolder + found.name;
  return pieces;
}

QString readPiece(const QString& path, PieceReading& reading) {
  return decodeListPiece(platform::readWholeFile(path, platform::ShareRead), reading);
}

// Writes a list as WriteToStream writes its whole text, but in parts of about a megabyte of
// text, so that the text of a large list never stands in memory beside its buckets. Every
// part ends with a line break, so no character sequence is divided between two parts.
class ListWriter {
 public:
  ListWriter(const QString& fileName, uint16_t codePage) : writer_(fileName), codePage_(codePage) {
    if (codePage_ == 1200) writer_.write("\xFF\xFE", 2);
  }
  void line(QStringView text) {
    part_ += text;
    part_ += QLatin1String("\r\n");
    if (part_.size() >= (1 << 20)) flush();
  }
  void commit() {
    flush();
    writer_.commit();
  }

 private:
  void flush() {
    const QByteArray bytes = encodeForCodePage(part_, codePage_);
    const qsizetype mark = codePage_ == 1200 ? 2 : 0;
    writer_.write(bytes.constData() + mark, bytes.size() - mark);
    part_.clear();
  }
  platform::ReplacingFileWriter writer_;
  uint16_t codePage_;
  QString part_;
};

// The entries of buckets 1 to 6 in turn, each in the form the kind writes.
template <typename Form>
void writeList(PhraseBucketSet& buckets, const QString& fileName, uint16_t codePage, Form form) {
  ListWriter writer(fileName, codePage);
  for (int number = 1; number <= 6; ++number)
    buckets.Bucket(number).forEach([&](QStringView entry) { writer.line(form(entry)); });
  writer.commit();
}

}  // namespace

QString decodeListPiece(QByteArrayView bytes, PieceReading& reading) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  QString text;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    reading.utf16Mark = 1;
    text = platform::utf16FromBytes(bytes.sliced(2), false);
  } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    reading.utf16Mark = 2;
    text = platform::utf16FromBytes(bytes.sliced(2), true);
  } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    text = reading.utf8Kind ? platform::ansiToWide(bytes.sliced(3))
                            : platform::Utf8Decode(bytes.sliced(3));
  } else if (reading.unicodeKind) {
    text = platform::utf16FromBytes(bytes, reading.utf16Mark == 2);
  } else {
    text = platform::ansiToWide(bytes);
  }
  if (text.contains(QChar(0))) text.replace(QChar(0), QChar(u' '));
  return text;
}

SortedListFiles sortedListFilesOf(const QString& baseFolder, const QString& databaseName) {
  using databasefiles::DocumentKind;
  const databasefiles::DatabaseFiles database(baseFolder, databaseName);
  SortedListFiles files;
  files.databaseInfoFile = database.infoFile();
  files.tempFolder = databasefiles::tempFolder(baseFolder);
  files.ansiList = database.sortedListFile(DocumentKind::Ansi);
  files.utf8List = database.sortedListFile(DocumentKind::Utf8);
  files.unicodeList = database.sortedListFile(DocumentKind::Unicode);
  files.ansiDocument = database.documentFile(DocumentKind::Ansi);
  files.utf8Document = database.documentFile(DocumentKind::Utf8);
  files.unicodeDocument = database.documentFile(DocumentKind::Unicode);
  return files;
}

QString ReadFirstIndexedPath(const QString& infoFileName) {
  QStringList lines;
  try {
    lines = platform::LoadControlLines(infoFileName);
  } catch (const platform::VclError&) {
    return {};
  }
  if (lines.size() < 2) return {};
  return decodeUtf8ByteText(decodeUtf8ByteText(lines[1]));
}

namespace {

void buildList(const QString& documentPath, const SortedListFiles& files, PhraseBucketSet& buckets,
               SortedListRunHost& host) {
  MessagePump pump(host);

  // The drive letter the phrases' marker filter looks for: the first indexed file's, else the
  // letter under which the information file exists.
  QString driveLetter;
  const QString firstPath =
      platform::throughAnsi(platform::wideTrim(ReadFirstIndexedPath(files.databaseInfoFile)));
  if (platform::FileExists(firstPath)) {
    driveLetter = firstPath.left(1);
  } else {
    driveLetter = FindDriveLetterOfFile(files.databaseInfoFile, platform::FileExists);
    host.fallbackDriveLetterFound(driveLetter);
  }

  host.runStarts();
  int documentIndex = 0;

  // The kind, by the lower-cased path; of several, the last one found chooses the list.
  const QString lowerPath = platform::wideLowerCase(documentPath);
  const bool ansiKind = lowerPath.contains(QLatin1String("_ansi"));
  const bool utf8Kind = lowerPath.contains(QLatin1String("_utf8"));
  const bool unicodeKind = lowerPath.contains(QLatin1String("_unicode"));
  QString listFile, kindCaption;
  if (ansiKind) listFile = files.ansiList, kindCaption = "ANSI ";
  if (utf8Kind) listFile = files.utf8List, kindCaption = "UTF8 ";
  if (unicodeKind) listFile = files.unicodeList, kindCaption = "Unicode ";

  // The pieces, in the order of the folder listing.
  const QStringList pieces = listPieces(files.tempFolder);

  // A first pass counts the documents for the progress.
  int documentTotal = 0;
  QString totalText;
  PieceReading reading{utf8Kind, unicodeKind, 0};
  for (const QString& piece : pieces) {
    const QString text = readPiece(piece, reading);
    if (host.abortRequested()) {
      host.runEnds();
      break;
    }
    forEachLine(text, [&](QStringView line) {
      pump();
      if (host.abortRequested()) return false;
      if (isDocumentStart(platform::wideTrimmedView(line))) ++documentTotal;
      return true;
    });
    totalText = platform::formatThousands(documentTotal);
    host.progressOf(10, documentTotal);
  }

  // The second pass files the phrases, the words and the documents that still exist.
  PhraseWordSplitter splitter(buckets, host.phraseMode(), driveLetter, [&pump] { pump(); });
  QString indexText;
  reading = PieceReading{utf8Kind, unicodeKind, 0};
  for (const QString& piece : pieces) {
    const QString text = readPiece(piece, reading);
    if (host.abortRequested()) {
      host.runEnds();
      return;
    }
    forEachLine(text, [&](QStringView rawLine) {
      pump();
      if (host.abortRequested()) return false;
      const QStringView line = platform::wideTrimmedView(rawLine);
      if (line.contains(QLatin1String("=========="))) return true;
      if (isDocumentStart(line)) {
        if (documentIndex > 10 && documentIndex < documentTotal)
          host.progressOf(documentIndex, documentTotal);
        const QString pathAsRead = line.sliced(1).toString();
        const QString path = utf8Kind ? decodeUtf8ByteText(pathAsRead) : pathAsRead;
        const bool exists = platform::FileExists(path);
        if (exists) {
          buckets.Bucket(6).Add(line);
          ++documentIndex;
          indexText = platform::formatThousands(documentIndex);
        }
        host.showProgress(platform::throughAnsi(kindCaption + indexText + " von " + totalText +
                                                " " + (exists ? pathAsRead : QString())));
        return true;
      }
      if (!line.isEmpty()) splitter.AddPhrasesAndWords(line);
      return true;
    });
    platform::DeleteFileW(platform::throughAnsi(piece));
  }

  // Messages once more before the writes: an abort pressed meanwhile writes no list.
  pump.now();
  if (host.abortRequested()) return;

  // The list of each kind found, into the list file of the kind that came last in the path.
  if (ansiKind) {
    // Through the ANSI code page and back: what 1252 lacks is "?" before the write.
    writeList(buckets, listFile, 1252,
              [](QStringView entry) { return platform::ansiToWide(platform::wideToAnsi(entry)); });
    pump.now();
    if (host.abortRequested()) return;
  }
  if (utf8Kind) {
    if (buckets.Bucket(6).Count() == 1) buckets.Bucket(6).Add(QStringLiteral(" "));
    // Each entry is decoded by itself, so a character cut by a piece boundary cannot take the
    // line break after it into its sequence.
    writeList(buckets, listFile, 65001,
              [](QStringView entry) { return decodeUtf8ByteText(entry); });
    pump.now();
    if (host.abortRequested()) return;
  }
  if (unicodeKind) writeList(buckets, listFile, 1200, [](QStringView entry) { return entry; });

  // The kinds whose document holds text may be loaded now.
  host.runEnds();
  if (platform::GetFileSize64(files.ansiDocument) > 2)
    host.documentKindFound(databasefiles::DocumentKind::Ansi);
  if (platform::GetFileSize64(files.utf8Document) > 2)
    host.documentKindFound(databasefiles::DocumentKind::Utf8);
  if (platform::GetFileSize64(files.unicodeDocument) > 4)
    host.documentKindFound(databasefiles::DocumentKind::Unicode);
}

}  // namespace

void ErstelleNachtraeglichSortierteListen(const QString& documentPath, const SortedListFiles& files,
                                          PhraseBucketSet& buckets, SortedListRunHost& host) {
  // An error ends the run; the panel must not stay in the running state.
  try {
    buildList(documentPath, files, buckets, host);
  } catch (...) {
    host.runEnds();
    throw;
  }
}
