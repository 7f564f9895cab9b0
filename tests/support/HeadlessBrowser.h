#pragma once
// A real browser for tests of the result pages: headless Chromium loads a page and hands back
// the document as it rendered it (--dump-dom).
#include <QString>
#include <QStringList>

namespace testing_support {

// The installed Chromium, empty when there is none.
QString chromiumProgram();

// Loads a copy of the page (host path) with the script appended, and returns the rendered
// document; empty when the browser could not run.
QString renderedPage(const QString& pageHostPath, const QString& script = QString());

// A script that fetches the target of every link of the page as the browser resolves it (what
// a click opens) and lists "<link text> => <status> <first bytes>" in <pre id="links">.
QString linkProbeScript();

// The lines of <pre id="links"> of a rendered page, HTML references undone and each link text
// as the page shows it.
QStringList probedLinks(const QString& renderedDocument);

}  // namespace testing_support
