#include "tests/support/HeadlessBrowser.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/support/StateWait.h"

namespace testing_support {

QString chromiumProgram() {
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) return path;
  }
  return {};
}

QString renderedPage(const QString& pageHostPath, const QString& script) {
  const QString program = chromiumProgram();
  QFile page(pageHostPath);
  if (program.isEmpty() || !page.open(QIODevice::ReadOnly)) return {};
  QTemporaryDir profile;
  const QString copy = profile.path() + "/probe.htm";
  QFile out(copy);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(page.readAll());
  out.write(("<script>" + script + "</script>\r\n").toUtf8());
  out.close();
  QProcess browser;
  browser.setProcessChannelMode(QProcess::SeparateChannels);
  // The system bus that a test of the drive reader's rights runs meanwhile is not the browser's
  // business: Chromium connected to it and died without a page.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + profile.path() + "/no-bus");
  browser.setProcessEnvironment(environment);
  // As root Chromium needs --no-sandbox; file access lets the probe read the linked files.
  browser.start(program,
                {"--headless", "--no-sandbox", "--disable-gpu", "--allow-file-access-from-files",
                 "--user-data-dir=" + profile.path(), "--dump-dom", "file://" + copy});
  if (!browser.waitForFinished(kStateWaitMs)) {
    browser.kill();
    browser.waitForFinished();
    return {};
  }
  const QByteArray dom = browser.readAllStandardOutput();
  if (dom.isEmpty())
    qWarning("Chromium wrote no page (exit code %d): %s", browser.exitCode(),
             browser.readAllStandardError().constData());
  return QString::fromUtf8(dom);
}

QString linkProbeScript() {
  return QStringLiteral(
      "var out = [];"
      "for (const a of document.links) {"
      "  var r;"
      "  try { var x = new XMLHttpRequest(); x.open('GET', a.href, false); x.send();"
      "        r = x.status + ' ' + x.responseText.substring(0, 40).replace(/[\\r\\n\\t]/g, ' '); }"
      "  catch (e) { r = 'unreachable'; }"
      "  out.push(encodeURIComponent(a.textContent) + ' => ' + r);"
      "}"
      "var p = document.createElement('pre'); p.id = 'links'; p.textContent = out.join('\\n');"
      "document.body.appendChild(p);");
}

QStringList probedLinks(const QString& renderedDocument) {
  static const QRegularExpression pre(QStringLiteral("<pre id=\"links\">(.*?)</pre>"),
                                      QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = pre.match(renderedDocument);
  if (!match.hasMatch()) return {};
  QString text = match.captured(1);
  text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
  QStringList links = text.split('\n', Qt::SkipEmptyParts);
  // The script escapes the link text, so that a tab or line break of a name stays in its line.
  for (QString& link : links) {
    const qsizetype arrow = link.indexOf(QStringLiteral(" => "));
    if (arrow >= 0) link = QUrl::fromPercentEncoding(link.left(arrow).toUtf8()) + link.mid(arrow);
  }
  return links;
}

}  // namespace testing_support
