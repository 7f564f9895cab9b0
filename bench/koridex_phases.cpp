// Times the phases of Koridex's work on one drive of the drive map, without windows:
// walk of the master file table, path building, sorting, encoding the lines.
// Usage: VARNIK_DRIVE_MAP=map koridex_phases LETTER
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "common/WriteToStream.h"
#include "filelist/DriveFileList.h"
#include "filelist/DriveRecords.h"
#include "filelist/MftReader.h"
#include "platform/ntfs/Volumes.h"

int main(int argc, char** argv) {
  platform::useLargeMemoryPages(argv);  // as Koridex does
  QCoreApplication app(argc, argv);
  const QString letter = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "E";
  QElapsedTimer clock;
  clock.start();
  filelist::TNTFSVolume volume(letter);
  filelist::DriveRecords records;
  records.Scan(volume, {});
  const qint64 walk = clock.restart();
  records.BuildFullPaths({});
  const qint64 paths = clock.restart();
  filelist::SortedPathList list(records);
  for (int i = 0; i < records.Count(); ++i) list.offer(letter.at(0), i);
  const qint64 keys = clock.restart();
  const int64_t listed = list.finish();
  const qint64 sort = clock.restart();
  qint64 bytes = 0;
  list.writeUtf8Lines(1 << 20, [&](const char*, size_t size) { bytes += qint64(size); });
  const qint64 lines = clock.restart();
  std::printf(
      "%d records (%zu bytes held), %lld listed, %lld bytes\nwalk %lld ms, paths %lld ms, keys "
      "%lld ms, sort %lld "
      "ms, lines %lld ms\n",
      records.Count(), records.bytesHeld(), (long long)listed, bytes, walk, paths, keys, sort,
      lines);
  return 0;
}
