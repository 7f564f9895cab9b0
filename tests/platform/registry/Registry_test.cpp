/*
 * Tests TRegistry, which keeps registry keys and values in a text file in the format of a registry
 * export. The variable VARNIK_REGISTRY names that file, and the RegistryTest fixture points it at
 * a fresh temporary file for each test, restoring it afterwards. Cross-process cases start this
 * same test program again, filtered to RegistryHelper.Run, and pass it a task and arguments
 * through environment variables. The fixture owns those helper processes until it is destroyed.
 * Other tests check value escaping, names that differ only in case, lines of foreign types,
 * locking between writers, writers that are killed midway, damaged files, how the file path is
 * chosen, and a read-only browser list built from desktop entries.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <ostream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "platform/classlib/ClassLib.h"
#include "platform/files/WinFiles.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

// Has a trailing backslash; other tests open the same key without one and in other letter case.
const QString kKey = QStringLiteral("Software\\Heldrun\\Varnik-PDF\\");

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, because the fixture's file lies in a folder that does not
// exist yet. A failed ASSERT here returns only from this helper.
void writeFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(contents);
}

// Each call uses a new TRegistry, so every read goes back to the file. "<no key>" tells a missing
// key apart from an empty value.
QString read(const QString& name) {
  TRegistry registry;
  if (!registry.OpenKey(kKey, false)) return QStringLiteral("<no key>");
  return registry.ReadString(name);
}

// Opens the key with creation allowed, so the first write also creates the file, its folder and
// its section.
void write(const QString& name, const QString& text) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, true));
  registry.WriteString(name, text);
}

// Every test gets its own registry file.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved so that TearDown can put back whatever value the environment had before.
    saved_ = qgetenv("VARNIK_REGISTRY");
    qputenv("VARNIK_REGISTRY", path().toUtf8());
  }
  void TearDown() override { qputenv("VARNIK_REGISTRY", saved_); }
  // Lies in a subfolder named config, which a test can block by putting a plain file of that name
  // in its place.
  QString path() const { return temp_.hostPath("config/HKCU.reg"); }

  // The same test program, run as a helper with a task (see RegistryHelper below).
  QProcess* startHelper(const QString& task, const QStringList& arguments = {}) {
    // No Qt parent is set; helpers_ owns the process and deletes it with the fixture.
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNIK_REGISTRY", path());
    env.insert("VARNIK_TEST_HELPER", task);
    // Arguments travel as one '|'-joined string, so no argument may itself contain '|'.
    env.insert("VARNIK_TEST_ARGUMENTS", arguments.join(u'|'));
    process->setProcessEnvironment(env);
    // Runs only RegistryHelper.Run, which acts on VARNIK_TEST_HELPER instead of skipping.
    process->start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=RegistryHelper.Run", "--gtest_brief=1"});
    // EXPECT rather than ASSERT, so the process is stored and returned even if it did not start in
    // time.
    EXPECT_TRUE(process->waitForStarted(testing_support::kStateWaitMs));
    helpers_.emplace_back(process);
    return process;
  }

  TempFolder temp_;
  QByteArray saved_;
  // Declared after temp_, so it is destroyed first. The helper processes go before the temporary
  // folder is removed.
  std::vector<std::unique_ptr<QProcess>> helpers_;
};

}  // namespace

// Runs only when a test starts this program as its helper.
TEST(RegistryHelper, Run) {
  const QString task = qEnvironmentVariable("VARNIK_TEST_HELPER");
  // In a normal run the variable is unset, so this test only reports a skip.
  if (task.isEmpty()) GTEST_SKIP() << "helper for the cross-process tests";
  const QStringList args = qEnvironmentVariable("VARNIK_TEST_ARGUMENTS").split(u'|');
  if (task == u"read-then-write") {
    // Prints what it reads, then writes its own value.
    fprintf(stdout, "read:%s\n", read(args.value(0)).toUtf8().constData());
    // Flushed before the write, so the parent gets the line even if the process is later stopped.
    fflush(stdout);
    write(args.value(1), args.value(2));
  } else if (task == u"write-many") {
    // 40 writes unless a second argument gives the count.
    const int count = args.size() > 1 ? args.value(1).toInt() : 40;
    for (int i = 0; i < count; ++i) write(args.value(0) + QString::number(i), QString::number(i));
  } else if (task == u"write-slowly") {
    // Keeps the file's lock a while per write and comes back for it at once.
    const QString file = registryFilePath();
    for (int i = 0;; ++i) {
      // rewriteFileLocked hands the callback the old contents and writes what it returns. Sleeping
      // inside the callback keeps the lock for about 2 ms per round. The loop never ends, so the
      // parent must kill the helper.
      rewriteFileLocked(file, [&](const QByteArray& old) -> std::optional<QByteArray> {
        if (i == 0) {
          fprintf(stdout, "writing\n");
          fflush(stdout);
        }
        QThread::msleep(2);
        // Appends a ';' comment line, so the file changes every round without adding a value.
        return old + "; " + QByteArray::number(i % 2) + "\r\n";
      });
    }
  } else if (task == u"write-forever") {
    // 200000 characters plus one digit make 200001, the only length the kill test accepts besides
    // empty.
    const QString big(200000, u'x');
    for (int i = 0;; ++i) {
      // The final digit cycles, so every write really changes the file.
      write("Gross", big + QString::number(i % 10));
      if (i == 0) {
        fprintf(stdout, "writing\n");
        fflush(stdout);
      }
    }
  }
}

TEST_F(RegistryTest, WritesTheExportFormat) {
  // The expected text shows the format: a header, a blank line, the full root name with no
  // trailing backslash, names and values in quotes with backslashes and quotes escaped, '@' for
  // the unnamed value, and CRLF line ends.
  write("Farbe", "$000090FF");
  write("Pfad", "C:\\Daten \"neu\"");
  write("", "Standard");
  EXPECT_EQ(readFile(path()),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Heldrun\\Varnik-PDF]\r\n"
            "\"Farbe\"=\"$000090FF\"\r\n"
            "\"Pfad\"=\"C:\\\\Daten \\\"neu\\\"\"\r\n"
            "@=\"Standard\"\r\n");
  EXPECT_EQ(read("Pfad"), "C:\\Daten \"neu\"");
  EXPECT_EQ(read(""), "Standard");
}

struct TextCase {
  const char16_t* text;
};
// Printed as hex of the UTF-8 form, so line breaks and non-ASCII letters stay readable in gtest
// output.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << QString::fromUtf16(c.text).toUtf8().toHex().constData();
}
class RegistryTexts : public RegistryTest, public ::testing::WithParamInterface<TextCase> {};
TEST_P(RegistryTexts, ReadBackAsWritten) {
  const QString text = QString::fromUtf16(GetParam().text);
  write("Wert", text);
  EXPECT_EQ(read("Wert"), text);
  write("Wert", text);  // writing it again changes nothing
  // Read with another letter case, after the repeated write, to show the stored value is still
  // found.
  EXPECT_EQ(read("wert"), text);
}
// Cases are chosen to trip escaping: an empty text, a lone backslash, quotes, a backslash before a
// quote, non-ASCII letters, a CRLF inside the value, '=' with quotes, and a value that looks like
// a section line.
INSTANTIATE_TEST_SUITE_P(Texts, RegistryTexts,
                         ::testing::Values(TextCase{u""}, TextCase{u"\\"}, TextCase{u"\"\""},
                                           TextCase{u"a\\\"b"}, TextCase{u"\u00C4rger \u20AC"},
                                           TextCase{u"zwei\r\nZeilen"}, TextCase{u"=\"x\"=y"},
                                           TextCase{u"[HKEY_CURRENT_USER\\x]"}));

TEST_F(RegistryTest, NamesCompareWithoutRegardToCase) {
  write("Farbe", "clBlack");
  // Writes the same name in other letters; the value changes but the stored name keeps its first
  // spelling.
  write("FARBE", "clRed");  // the same value; it keeps its first spelling
  EXPECT_EQ(read("farbe"), "clRed");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("software\\HELDRUN\\varnik-pdf", false));
  // Names come back as stored, not as they were asked for.
  EXPECT_EQ(registry.GetValueNames(), QStringList({"Farbe"}));
  EXPECT_TRUE(registry.ValueExists("fArBe"));
}

// The file holds a comment, a dword, a binary value continued on a second line, expandable and
// UTF-16 string values, and a section of another root whose value has the same name.
TEST_F(RegistryTest, OtherTypesAreKeptAndReadAsWrongType) {
  const QByteArray original =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; von Hand\r\n"
      "[HKEY_CURRENT_USER\\Software\\Heldrun\\Varnik-PDF]\r\n"
      "\"Zahl\"=dword:00000001\r\n"
      "\"Bytes\"=hex:01,02,\\\r\n"
      "  03,04\r\n"
      "\"Erweitert\"=hex(2):25,00,58,00,25,00,00,00\r\n"
      "\"Text16\"=hex(1):41,00,42,00,00,00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Fremd]\r\n"
      "\"Zahl\"=\"fremd\"\r\n";
  writeFile(path(), original);
  try {
    read("zahl");
    FAIL() << "no error raised";
  } catch (const VclError& error) {
    // The error message quotes the name as the caller spelled it.
    EXPECT_EQ(error.message(), QString::fromUtf8("Ungültiger Datentyp für 'zahl'"));
  }
  EXPECT_THROW(read("Bytes"), VclError);
  EXPECT_EQ(read("Erweitert"), "%X%");  // expandable strings are strings
  EXPECT_EQ(read("Text16"), "AB");
  // The write must leave every foreign line in place and add the new value right after the last
  // line of its own section.
  write("Neu", "1");
  const QByteArray after = readFile(path());
  // Everything that was there stays byte for byte; the new value joins its key.
  EXPECT_TRUE(after.contains("; von Hand\r\n"));
  EXPECT_TRUE(after.contains("\"Bytes\"=hex:01,02,\\\r\n  03,04\r\n"));
  EXPECT_TRUE(after.contains("\"Text16\"=hex(1):41,00,42,00,00,00\r\n\"Neu\"=\"1\"\r\n"));
  // The other root's "Zahl" is a string, yet reading "zahl" above still raised, so only the
  // HKEY_CURRENT_USER section is searched.
  EXPECT_TRUE(after.contains("[HKEY_LOCAL_MACHINE\\Software\\Fremd]\r\n\"Zahl\"=\"fremd\""));
}

// A value of another type, also one that stands more than once in its key (added by hand
// beside the program's own line, or in a repeated section): a write leaves one line of the
// value, the written one, and every other value as it was.
TEST_F(RegistryTest, AWriteReplacesTheValueWhateverItsType) {
  // "Hoehe" and "SWeite" serve as neighbours that must survive the rewrite of "SHoehe" unchanged.
  const QByteArray head =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Heldrun\\Varnik-PDF]\r\n"
      "\"Hoehe\"=\"506\"\r\n";
  const struct {
    const char* what;
    QByteArray rest;
  } files[] = {
      {"a number", "\"SHoehe\"=dword:00000010\r\n\"SWeite\"=\"900\"\r\n"},
      {"a number after the string",
       "\"SHoehe\"=\"500\"\r\n\"SWeite\"=\"900\"\r\n\"SHoehe\"=dword:00000010\r\n"},
      {"the string after a number in other spelling",
       "\"shoehe\"=dword:00000010\r\n\"SWeite\"=\"900\"\r\n\"SHOEHE\"=\"500\"\r\n"},
      {"bytes on two lines, and a repeated section",
       "\"SHoehe\"=hex:01,02,\\\r\n  03\r\n\"SWeite\"=\"900\"\r\n\r\n"
       "[HKEY_CURRENT_USER\\Software\\Heldrun\\Varnik-PDF]\r\n\"SHoehe\"=dword:00000010\r\n"},
      {"a deletion line", "\"SHoehe\"=dword:00000010\r\n\"SWeite\"=\"900\"\r\n\"SHoehe\"=-\r\n"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.what);
    writeFile(path(), head + file.rest);
    // A value of a non-string type may raise here; the error is ignored, and only the write that
    // follows is checked.
    try {
      read("SHoehe");
    } catch (const VclError&) {
    }
    write("SHoehe", "600");
    EXPECT_EQ(read("shoehe"), "600");
    const QByteArray after = readFile(path());
    // After the write, exactly one line in any spelling remains for the name, across repeated
    // sections and including the "=-" deletion line.
    EXPECT_EQ(after.toLower().count("\"shoehe\"="), 1) << after.constData();
    EXPECT_TRUE(after.contains("=\"600\"\r\n"));
    EXPECT_EQ(read("Hoehe"), "506");
    EXPECT_EQ(read("SWeite"), "900");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    // Three names: Hoehe, SHoehe and SWeite.
    EXPECT_EQ(registry.GetValueNames().size(), 3);
  }
}

TEST_F(RegistryTest, BrokenContinuationSwallowsNoLaterLine) {
  writeFile(path(),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Heldrun\\Varnik-PDF]\r\n"
            "\"Bytes\"=hex:01,\\\r\n");  // a continuation without its next line
  // These lines come after a trailing line continuation and must not be taken as part of the
  // binary value.
  write("Danach", "1");
  write("Noch", "2");
  EXPECT_EQ(read("Danach"), "1");
  EXPECT_EQ(read("Noch"), "2");
  EXPECT_THROW(read("Bytes"), VclError);
}

TEST_F(RegistryTest, MissingKeysAndValuesReadEmpty) {
  // With no file, opening without creation fails.
  EXPECT_EQ(read("x"), "<no key>");  // no file at all
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey(kKey, false));
  // With no key open, a read returns empty but a write raises.
  EXPECT_TRUE(registry.ReadString("x").isEmpty());
  EXPECT_THROW(registry.WriteString("x", "y"), VclError);  // no key open
  write("Da", "1");
  EXPECT_TRUE(read("Fehlt").isEmpty());
  // A path that exists only as the front part of a longer section still opens, and it lists its
  // direct subkey.
  EXPECT_TRUE(registry.OpenKey("Software\\Heldrun", false));  // parent of an existing key
  EXPECT_EQ(registry.GetKeyNames(), QStringList({"Varnik-PDF"}));
  EXPECT_TRUE(registry.KeyExists("Varnik-PDF"));
  // KeyExists matches whole names, not a prefix.
  EXPECT_FALSE(registry.KeyExists("Varnik"));
}

TEST_F(RegistryTest, RefusedWriteRaisesTheError) {
  // A plain file named config stops the folder from being created, so opening with creation fails
  // and the write raises.
  writeFile(temp_.hostPath("config"), "a file where the folder should be");
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey(kKey, true));
  try {
    registry.WriteString("Hoehe", "506");
    FAIL() << "no error raised";
  } catch (const VclError& error) {
    EXPECT_EQ(error.message(), QString::fromUtf8("Konnte Daten für 'Hoehe' nicht setzen"));
  }
  // Built while the blocked path is still set but opened after the variable has changed; it finds
  // the key, so the file is chosen when the key is opened, not when the object is built.
  TRegistry readOnly;
  writeFile(temp_.hostPath("other/HKCU.reg"), "");
  qputenv("VARNIK_REGISTRY", temp_.hostPath("other/HKCU.reg").toUtf8());
  write("A", "1");
  ASSERT_TRUE(readOnly.OpenKeyReadOnly(kKey));
  // A key opened read-only refuses writes even though the file can be written.
  EXPECT_THROW(readOnly.WriteString("A", "2"), VclError);
}

TEST_F(RegistryTest, SecondProcessSeesWritesAtOnce) {
  write("VomElternteil", "42");
  // The child reads the parent's value under another spelling and writes its own; neither side may
  // serve a cached copy.
  QProcess* child = startHelper("read-then-write", {"vomelternteil", "VomKind", "7"});
  ASSERT_TRUE(child->waitForFinished(testing_support::kStateWaitMs));
  EXPECT_TRUE(child->readAllStandardOutput().contains("read:42\n"));
  EXPECT_EQ(read("VomKind"), "7");
  EXPECT_EQ(read("VomElternteil"), "42");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoValue) {
  write("Start", "1");
  QProcess* a = startHelper("write-many", {"A"});
  QProcess* b = startHelper("write-many", {"B"});
  for (int i = 0; i < 40; ++i) write("C" + QString::number(i), QString::number(i));
  ASSERT_TRUE(a->waitForFinished(60000));
  ASSERT_TRUE(b->waitForFinished(60000));
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, false));
  // One start value plus 40 from each of three writers. A lost update would show as a smaller
  // count.
  EXPECT_EQ(registry.GetValueNames().size(), 1 + 3 * 40);
  EXPECT_EQ(registry.ReadString("B39"), "39");
}

// Two programs that write many settings at the same time wait for each other: no write is
// refused, every value arrives, and a value both write holds the last writer's text.
TEST_F(RegistryTest, BusyWritersWaitForEachOther) {
  // Four processes with 150 values each and no start value, so exactly 600 names are expected.
  const QStringList writers = {"A", "B", "C", "D"};
  std::vector<QProcess*> processes;
  for (const QString& writer : writers)
    processes.push_back(startHelper("write-many", {writer, "150"}));
  for (QProcess* process : processes) {
    ASSERT_TRUE(process->waitForFinished(120000));
    // A refused write fails the helper's ASSERT, which makes the helper exit with a code other
    // than 0.
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardOutput().toStdString();
  }
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, false));
  EXPECT_EQ(registry.GetValueNames().size(), writers.size() * 150);
  // Each value is its name without the leading letter.
  for (const char* name : {"A0", "A149", "B0", "B77", "C149", "D149"})
    EXPECT_EQ(registry.ReadString(name), QString(name).mid(1)) << name;
}

// A program that writes again the moment it is done never keeps another one out for good.
TEST_F(RegistryTest, WriterWaitsForItsTurnBesideABusyOne) {
  write("Start", "1");
  QProcess* busy = startHelper("write-slowly");
  // The helper prints "writing" only once its locked rewrite loop is running.
  ASSERT_TRUE(busy->waitForReadyRead(testing_support::kStateWaitMs));
  // Each of these writes must get the lock between the helper's rounds, even though the helper
  // asks for it again at once.
  for (int i = 0; i < 150; ++i) write("W" + QString::number(i), QString::number(i));
  busy->kill();
  ASSERT_TRUE(busy->waitForFinished(testing_support::kStateWaitMs));
  for (int i = 0; i < 150; ++i) EXPECT_EQ(read("W" + QString::number(i)), QString::number(i));
}

TEST_F(RegistryTest, KilledWriterNeverLosesTheFile) {
  write("Fest", "bleibt");
  // Even rounds kill after a random pause of up to 30 ms. Odd rounds wait until a *.new file
  // appears, which means the replacement is being written beside the old file.
  for (int round = 0; round < 12; ++round) {
    QProcess* child = startHelper("write-forever");
    // Once it has said so, it is in the middle of its writes.
    ASSERT_TRUE(child->waitForReadyRead(testing_support::kStateWaitMs));
    if (round % 2 == 0) {
      QThread::msleep(QRandomGenerator::global()->bounded(30));
    } else {
      // Strike while the new file is being written beside the old one.
      const QDir folder(temp_.hostPath("config"));
      // Bounded, so the round goes ahead even if no *.new file is ever seen.
      for (int poll = 0; poll < 200000; ++poll)
        if (folder.entryList({"*.new"}, QDir::Files).size() > 0) break;
    }
    ::kill(pid_t(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished(testing_support::kStateWaitMs));
    EXPECT_EQ(read("Fest"), "bleibt") << "round " << round;
    const QString big = read("Gross");
    // The large value is either absent or whole; a cut-off copy would mean a half-written file was
    // taken in.
    EXPECT_TRUE(big.isEmpty() || big.size() == 200001) << "round " << round;
    EXPECT_TRUE(readFile(path()).startsWith("Windows Registry Editor Version 5.00\r\n"));
  }
  // A leftover *.new file must be removed by the next write, leaving only the registry file in the
  // folder.
  write("Danach", "1");  // the next writer clears what a killed one left beside the file
  EXPECT_EQ(QDir(temp_.hostPath("config")).entryList(QDir::Files), QStringList({"HKCU.reg"}));
}

// A fixed seed makes every run write the same junk. Every tenth round writes 4096 random bytes;
// the others join 60 pieces of the format's own tokens.
TEST_F(RegistryTest, DamagedFilesNeverBreakReadsOrWrites) {
  // Random lines from the format's own pieces, and plain binary junk.
  const QList<QByteArray> pieces = {"[",
                                    "]",
                                    "\"",
                                    "\\",
                                    "=",
                                    "@",
                                    "hex:",
                                    "hex(1):",
                                    "dword:",
                                    "00,",
                                    "-",
                                    "\r",
                                    "\n",
                                    "\r\n",
                                    "HKEY_CURRENT_USER",
                                    "\\Software\\Heldrun\\Varnik-PDF",
                                    "Name",
                                    " ",
                                    "\xC3",
                                    "\xFF\xFE",
                                    QByteArray(1, '\0'),
                                    "Windows Registry Editor"};
  QRandomGenerator random(4711);
  for (int round = 0; round < 150; ++round) {
    QByteArray junk;
    if (round % 10 == 9) {
      for (int i = 0; i < 4096; ++i) junk.append(char(random.bounded(256)));
    } else {
      for (int i = 0; i < 60; ++i) junk += pieces[random.bounded(int(pieces.size()))];
    }
    writeFile(path(), junk);
    try {
      read("Name");  // may be missing or of the wrong type, but must not crash
    } catch (const VclError&) {
    }
    // The write must succeed over any junk, and the value must read back under another spelling.
    write("Sicher", "Wert " + QString::number(round));
    EXPECT_EQ(read("sicher"), "Wert " + QString::number(round)) << "round " << round;
  }
}

TEST(RegistryPath, NamedByEnvironmentElseConfigFolder) {
  const QByteArray saved = qgetenv("VARNIK_REGISTRY");
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qunsetenv("VARNIK_REGISTRY");
  // With VARNIK_REGISTRY unset, the path is built under XDG_CONFIG_HOME.
  qputenv("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(registryFilePath(), "/cfg/Heldrun/Varnik-PDF/HKCU.reg");
  qputenv("XDG_CONFIG_HOME", savedConfig);
  qputenv("VARNIK_REGISTRY", saved);
  EXPECT_EQ(registryFilePath(), QString::fromLocal8Bit(saved));
}

TEST(BrowserList, ComesFromDesktopEntriesOfWebBrowsers) {
  TempFolder temp;
  const QByteArray savedHome = qgetenv("XDG_DATA_HOME"), savedDirs = qgetenv("XDG_DATA_DIRS");
  qputenv("XDG_DATA_HOME", temp.hostPath("home").toUtf8());
  qputenv("XDG_DATA_DIRS", (temp.hostPath("sys1") + ":" + temp.hostPath("sys2")).toUtf8());
  writeFile(temp.hostPath("home/applications/firefox-esr.desktop"),
            "[Desktop Entry]\nType=Application\nName=Firefox ESR\nName[de]=Firefox\n"
            "Exec=/usr/lib/firefox-esr/firefox-esr %u\nCategories=Network;WebBrowser;\n");
  writeFile(temp.hostPath("sys1/applications/firefox-esr.desktop"),
            "[Desktop Entry]\nName=Overridden\nCategories=WebBrowser;\n");
  writeFile(temp.hostPath("sys1/applications/chromium.desktop"),
            "[Desktop Entry]\nName=Chromium\nExec=chromium %U\nCategories=Network;WebBrowser\n"
            "[Desktop Action new-window]\nName=Neues Fenster\n");
  writeFile(temp.hostPath("sys2/applications/gimp.desktop"),
            "[Desktop Entry]\nName=GIMP\nCategories=Graphics;\n");
  writeFile(temp.hostPath("sys2/applications/hidden.desktop"),
            "[Desktop Entry]\nName=Versteckt\nNoDisplay=true\nCategories=WebBrowser;\n");

  // Under the local-machine root, this key lists the desktop entries of web browsers as subkeys.
  // Entries from other categories and those marked NoDisplay are left out. An entry in
  // XDG_DATA_HOME hides one of the same name in XDG_DATA_DIRS.
  TRegistry registry(RegRoot::LocalMachine);
  ASSERT_TRUE(registry.OpenKeyReadOnly("SOFTWARE\\Clients\\StartMenuInternet"));
  QStringList names = registry.GetKeyNames();
  names.sort();
  EXPECT_EQ(names, QStringList({"chromium", "firefox-esr"}));
  QStringList displayNames;
  for (const QString& name : names) {
    TRegistry browser(RegRoot::LocalMachine);
    ASSERT_TRUE(browser.OpenKeyReadOnly("SOFTWARE\\Clients\\StartMenuInternet\\" + name));
    displayNames.append(browser.ReadString(""));
  }
  // The unnamed value is the entry's plain Name, not a localized Name[..], and not a Name from a
  // later group such as a desktop action.
  EXPECT_EQ(displayNames, QStringList({"Chromium", "Firefox ESR"}));
  EXPECT_THROW(registry.WriteString("x", "y"), VclError);  // read-only
  // Other local-machine paths do not exist here.
  EXPECT_FALSE(registry.OpenKeyReadOnly("SOFTWARE\\Microsoft"));
  qputenv("XDG_DATA_HOME", savedHome);
  qputenv("XDG_DATA_DIRS", savedDirs);
}
