#pragma once
// Qt's own texts (file and colour dialogs, standard buttons, context menus) in the user's
// language: Qt's translations for the locale, German where Qt has none for it.
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace platform {

// Loads Qt's translations for the locale (German for the "C" locale and for a locale Qt has no
// translations of) and installs them in the application; they stay installed as long as the
// returned translator lives. Null when not even the German ones are installed.
std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale = QLocale::system());

}  // namespace platform
