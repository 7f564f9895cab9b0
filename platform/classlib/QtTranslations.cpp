#include "platform/classlib/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace platform {

std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto translator = std::make_unique<QTranslator>();
  // "qt_<language>" names the catalogues of all Qt modules; the program itself speaks German.
  const bool loaded =
      (locale.language() != QLocale::C &&
       translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder)) ||
      translator->load(QStringLiteral("qt_de"), folder);
  if (!loaded) return nullptr;
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace platform
