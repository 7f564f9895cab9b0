#pragma once
// What pkexec needs to give rights to an everyday user in a test run as root: a system bus
// (the one running, else one of our own), polkitd (the one running, else ours), a test user,
// the root part installed with its action (scripts/install-root-part.sh), and a rule that lets
// that user through the drive reader's action or refuses it, and refuses the user everything
// else (pkexec's own action for any program among it). Everything the scene started or wrote
// goes with it; one scene at a time on the machine (a lock), since the bus and the rules are
// the machine's.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>

namespace testing_support {

class PkexecScene {
 public:
  static constexpr const char* kUser = "varnik-rechte";
  static constexpr const char* kBusSocket = "/run/dbus/system_bus_socket";
  static constexpr const char* kRuleFile = "/etc/polkit-1/rules.d/10-varnik-test.rules";
  static constexpr const char* kRootPart = "/usr/libexec/varnik-pdf/koridex-volume";
  static constexpr const char* kAction = "de.heldrun.varnik-pdf.read-drive";
  static constexpr const char* kActionFile =
      "/usr/share/polkit-1/actions/de.heldrun.varnik-pdf.read-drive.policy";

  // What the rule answers the test user for the drive reader's action.
  enum class Answer { Allow, Refuse, AskForTheAdministratorsPassword };
  explicit PkexecScene(bool allow) : PkexecScene(allow ? Answer::Allow : Answer::Refuse) {}
  explicit PkexecScene(Answer answer) {
    if (::geteuid() != 0) {
      error_ = "needs root";
      return;
    }
    for (const char* tool : {"pkexec", "dbus-daemon", "dbus-send", "runuser", "useradd"})
      if (QStandardPaths::findExecutable(tool, {"/usr/bin", "/usr/sbin", "/bin", "/sbin"})
              .isEmpty()) {
        error_ = QString("%1 is not installed").arg(tool);
        return;
      }
    if (!QFile::exists(kPolkitd)) {
      error_ = "polkitd is not installed";
      return;
    }
    if (!QFile::exists(kRootPart) || !QFile::exists(kActionFile)) {
      error_ = "the root part is not installed: bash scripts/install-root-part.sh";
      return;
    }
    lock_ = ::open("/run/lock/varnik-pkexec-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
      error_ = "cannot take the scene's lock";
      return;
    }
    if (!ensureUser() || !ensureBus() || !writeRule(answer) || !ensurePolkitd()) return;
    // The rule is in force once pkexec answers as it says (a running polkitd reloads it): the
    // root part, run without its arguments, answers 2.
    // A question nobody can answer here is refused as well.
    const int expected = answer == Answer::Allow ? 2 : 127;
    if (!waitFor([&] { return pkexecAsUser({kRootPart}) == expected; }, 60000)) {
      error_ = QString("pkexec as %1 did not answer %2").arg(kUser).arg(expected);
      return;
    }
    ready_ = true;
  }
  ~PkexecScene() {
    QFile::remove(kRuleFile);
    stop(polkitd_);
    if (stop(bus_)) QFile::remove(kBusSocket);
    if (lock_ >= 0) ::close(lock_);
  }
  PkexecScene(const PkexecScene&) = delete;
  PkexecScene& operator=(const PkexecScene&) = delete;

  bool ready() const { return ready_; }
  QString error() const { return error_; }
  // The user's ids, to hand it folders.
  uint userId() const { return uid_; }
  uint groupId() const { return gid_; }
  // pkexec's answer to the user for a command (0 and up: the command's own exit code).
  static int pkexecAsUser(const QStringList& command) {
    return run("runuser", QStringList{"-u", kUser, "--", "pkexec"} + command, nullptr);
  }

 private:
  static constexpr const char* kPolkitd = "/usr/lib/polkit-1/polkitd";

  static bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
      if (clock.elapsed() > milliseconds) return false;
      QThread::msleep(20);
    }
    return true;
  }
  static int run(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return -1;
    if (output) *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
  static bool busAnswers() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, kBusSocket, sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
  }
  static bool polkitOnBus() {
    QByteArray output;
    return run("dbus-send",
               {"--system", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.PolicyKit1"},
               &output) == 0 &&
           output.contains("boolean true");
  }
  // Ends a daemon we started; true when there was one.
  static bool stop(std::unique_ptr<QProcess>& daemon) {
    if (!daemon) return false;
    daemon->terminate();
    if (!daemon->waitForFinished(20000)) {
      daemon->kill();
      daemon->waitForFinished(20000);
    }
    daemon.reset();
    return true;
  }
  bool startDaemon(std::unique_ptr<QProcess>& daemon, const QString& program,
                   const QStringList& arguments) {
    daemon = std::make_unique<QProcess>();
    daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon->setStandardOutputFile(QProcess::nullDevice());
    daemon->start(program, arguments);
    if (daemon->waitForStarted(20000)) return true;
    error_ = program + " did not start";
    daemon.reset();
    return false;
  }

  bool ensureUser() {
    QByteArray output;
    if (run("id", {"-u", kUser}, nullptr) != 0 &&
        run("useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser},
            &output) != 0 &&
        run("id", {"-u", kUser}, nullptr) != 0) {
      error_ = "useradd: " + QString::fromLocal8Bit(output);
      return false;
    }
    run("id", {"-u", kUser}, &output);
    uid_ = output.trimmed().toUInt();
    run("id", {"-g", kUser}, &output);
    gid_ = output.trimmed().toUInt();
    return uid_ != 0;
  }
  bool ensureBus() {
    if (busAnswers()) return true;
    QDir().mkpath("/run/dbus");
    QFile::remove(kBusSocket);  // left by a bus that is gone
    if (!startDaemon(bus_, "dbus-daemon", {"--system", "--nofork", "--nopidfile"})) return false;
    if (waitFor([&] { return busAnswers() || bus_->state() == QProcess::NotRunning; }, 30000) &&
        busAnswers())
      return true;
    error_ = "the system bus did not start";
    return false;
  }
  bool writeRule(Answer answer) {
    QFile rule(kRuleFile);
    if (!rule.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      error_ = QString("cannot write ") + kRuleFile;
      return false;
    }
    rule.write(QString("polkit.addRule(function(action, subject) {\n"
                       "  if (subject.user != \"%1\") return polkit.Result.NOT_HANDLED;\n"
                       "  if (action.id == \"%2\") return polkit.Result.%3;\n"
                       "  return polkit.Result.NO;\n"
                       "});\n")
                   .arg(kUser, kAction,
                        answer == Answer::Allow    ? "YES"
                        : answer == Answer::Refuse ? "NO"
                                                   : "AUTH_ADMIN")
                   .toUtf8());
    return true;
  }
  bool ensurePolkitd() {
    if (polkitOnBus()) return true;
    if (!startDaemon(polkitd_, kPolkitd, {"--no-debug"})) return false;
    if (waitFor([&] { return polkitOnBus() || polkitd_->state() == QProcess::NotRunning; },
                30000) &&
        polkitOnBus())
      return true;
    error_ = "polkitd did not come onto the bus";
    return false;
  }

  int lock_ = -1;
  bool ready_ = false;
  QString error_;
  uint uid_ = 0, gid_ = 0;
  std::unique_ptr<QProcess> bus_, polkitd_;
};

}  // namespace testing_support
