/*
 * Cuts a document into consecutive byte pieces on disk. SplitPieceCount fixes how many pieces
 * there are, then SplitDocumentFile copies up to pieceSize bytes into each piece through a buffer
 * of at most 4 MiB, committing every piece before the next one starts.
 */
#include "engine/SplitDocumentFile.h"

#include <algorithm>
#include <memory>

#include "engine/DatabaseFiles.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

int64_t SplitPieceCount(int64_t documentSize, int64_t pieceSize) {
  // A negative size counts as 0, and rounding is upward: size 10 with pieceSize 4 gives (10+3)/4 =
  // 3 pieces, and size 0 gives 0, raised to 1.
  return std::max<int64_t>(1, (std::max<int64_t>(documentSize, 0) + pieceSize - 1) / pieceSize);
}

int SplitDocumentFile(const QString& documentPath, int64_t pieceSize, const QString& baseFolder) {
  const QString source = platform::throughAnsi(documentPath);
  platform::WinFile document;
  // A pieceSize of zero or less is rejected here, before SplitPieceCount divides by it.
  if (pieceSize <= 0 || !document.open(source, platform::Access::Read, platform::ShareRead,
                                       platform::Disposition::OpenExisting))
    throw platform::VclError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(source));
  const int64_t size = std::max<int64_t>(document.size(), 0);
  const int64_t count = SplitPieceCount(size, pieceSize);

  constexpr int64_t kBuffer = 4 << 20;
  const int64_t bufferSize = std::min(kBuffer, pieceSize);
  std::unique_ptr<char[]> buffer(new char[size_t(bufferSize)]);
  int64_t left = size;
  for (int64_t number = 1; number <= count; ++number) {
    platform::ReplacingFileWriter piece(
        platform::throughAnsi(databasefiles::splitPieceFile(baseFolder, int(number))));
    for (int64_t todo = std::min(pieceSize, left); todo > 0;) {
      const int64_t got = document.read(buffer.get(), std::min(bufferSize, todo));
      // A read that yields nothing before the piece is filled throws, rather than looping forever.
      if (got <= 0)
        throw platform::VclError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(source));
      piece.write(buffer.get(), qsizetype(got));
      todo -= got;
      left -= got;
    }
    piece.commit();
  }
  return int(count);
}
