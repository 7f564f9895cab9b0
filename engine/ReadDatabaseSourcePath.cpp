#include "engine/ReadDatabaseSourcePath.h"

#include "engine/Utf8ByteText.h"
#include "platform/classlib/ClassLib.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "platform/text/Utf16Bytes.h"

namespace {

// The memo's loader: the UTF-16 marks and the UTF-8 mark select their encoding, anything else
// is text of the ANSI code page.
QString memoText(QByteArrayView bytes) {
  if (bytes.startsWith("\xFF\xFE")) return platform::utf16FromBytes(bytes.sliced(2), false);
  if (bytes.startsWith("\xFE\xFF")) return platform::utf16FromBytes(bytes.sliced(2), true);
  if (bytes.startsWith("\xEF\xBB\xBF")) return platform::Utf8Decode(bytes.sliced(3));
  return platform::ansiToWide(bytes);
}

}  // namespace

QString documentMarkerPrefixFor(const QString& trimmedSource) {
  return QStringLiteral("#") + trimmedSource.left(1) + QStringLiteral(":\\");
}

QString databaseSourcePathFromBytes(QByteArrayView bytes) {
  // The memo's first line: lines end at CR LF, a lone CR or a lone LF.
  QString line = memoText(bytes);
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == u'\r' || line[i] == u'\n') {
      line.truncate(i);
      break;
    }
  }
  const qsizetype key = line.indexOf(QStringLiteral("PFAD_UND_ENDUNGEN="));
  if (key >= 0) line.remove(key, 18);
  return decodeUtf8ByteText(decodeUtf8ByteText(line));
}

QString ReadDatabaseSourcePath(const QString& infoFileName) {
  platform::WinFile file;
  const bool opened =
      file.open(infoFileName, platform::Access::Read, platform::ShareRead | platform::ShareWrite,
                platform::Disposition::OpenExisting);
  const int64_t size = opened ? file.size() : -1;
  QByteArray bytes;
  if (size >= 0) {
    bytes.resize(qsizetype(size));
    const int64_t read = file.read(bytes.data(), size);
    if (read >= 0)
      bytes.truncate(qsizetype(read));
    else
      bytes.clear();
    if (read >= 0) return databaseSourcePathFromBytes(bytes);
  }
  throw platform::VclError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(infoFileName));
}
