#pragma once
// The folder tree both tests of FileExistenceTests read, on a local folder and on a real NTFS
// drive: a folder "Akten" with more entries than one read of its listing brings back, and every
// kind of name FileExists tells apart.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "platform/files/FileExistenceTests.h"
#include "platform/files/WinFiles.h"

namespace file_existence_cases {

inline void write(const QString& root, const QString& name) {
  QFile file(root + "/" + name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF");
}

// Links and the pipe only where the file system holds them.
inline void fillDrive(const QString& root, bool special) {
  ASSERT_TRUE(QDir().mkpath(root + "/Akten/Ordner.pdf"));
  ASSERT_TRUE(QDir().mkpath(root + "/Andere"));
  for (int i = 0; i < 300; ++i)
    write(root, QString("Akten/Bericht %1.pdf").arg(i, 3, 10, QChar('0')));
  write(root, "Akten/Prüfung für Ämter.pdf");
  write(root, "Akten/klein.pdf");
  write(root, "Andere/a.pdf");
  write(root, "wurzel.pdf");
  if (!special) return;
  ASSERT_EQ(::symlink("klein.pdf", QFile::encodeName(root + "/Akten/Verweis.pdf")), 0);
  ASSERT_EQ(::symlink("fehlt.pdf", QFile::encodeName(root + "/Akten/Kaputt.pdf")), 0);
  ASSERT_EQ(::symlink("Ordner.pdf", QFile::encodeName(root + "/Akten/ZuOrdner.pdf")), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/Akten/Röhre.pdf"), 0600), 0);
}

// The paths on drive E: in several orders: alone, reversed, between paths of other folders,
// other drives and no folder at all, and twice over.
inline QList<QStringList> pathOrders(const QString& otherFolderFile) {
  QStringList akten;
  for (int i = 0; i < 300; i += 7)
    akten << QString("E:\\Akten\\Bericht %1.pdf").arg(i, 3, 10, QChar('0'));
  akten << "E:\\Akten\\Prüfung für Ämter.pdf"
        << "E:\\Akten\\klein.pdf"
        << "E:\\Akten\\KLEIN.pdf"
        << "E:\\Akten\\fehlt.pdf"
        << "E:\\Akten\\Ordner.pdf"
        << "E:\\Akten\\Verweis.pdf"
        << "E:\\Akten\\Kaputt.pdf"
        << "E:\\Akten\\ZuOrdner.pdf"
        << "E:\\Akten\\Röhre.pdf"
        << "E:\\Akten\\."
        << "E:\\Akten\\.."
        << "E:\\Akten/klein.pdf"
        << "E:\\Akten\\klein.pdf\\a"
        << "E:\\Akten\\klein.pdf\\b";  // a folder that is a file
  const QStringList others = {
      "E:\\Andere\\a.pdf",       "E:\\wurzel.pdf", "E:\\Andere\\fehlt.pdf", "E:\\Fehlt\\a.pdf",
      "Q:\\Akten\\a.pdf",        "E:wurzel.pdf",   "E:\\Akten\\",           "",
      "E:\\Akten\\klein.pdf\\x", otherFolderFile};
  QStringList interleaved;
  for (int i = 0; i < akten.size(); ++i) interleaved << akten[i] << others[i % others.size()];
  return {akten, QStringList(akten.rbegin(), akten.rend()), interleaved, akten + akten};
}

// Every answer as FileExists gives it, whatever came before.
inline void expectAnswersOfFileExists(const QString& otherFolderFile) {
  for (const QStringList& order : pathOrders(otherFolderFile)) {
    platform::FileExistenceTests tests;
    for (const QString& path : order)
      EXPECT_EQ(tests.fileExists(path), platform::FileExists(path)) << path.toStdString();
  }
}

}  // namespace file_existence_cases
