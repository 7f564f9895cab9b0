// Qt's own texts follow the locale where Qt has translations for it, German everywhere else.
#include "platform/classlib/QtTranslations.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace {

// A locale name and the text its Cancel button should show.
struct TranslationCase {
  const char* locale;
  const char* cancel;  // the standard button
};
class QtTranslations : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(QtTranslations, StandardButtonsSpeakTheLocalesLanguageOrGerman) {
  // The translator is owned by the returned pointer; a null pointer means Qt's translation files
  // were not found, which the assert reports.
  const std::unique_ptr<QTranslator> translations =
      platform::installQtTranslations(QLocale(QString::fromLatin1(GetParam().locale)));
  ASSERT_TRUE(translations) << "Qt's translations are not installed";
  // The button box is built after installing, so its Cancel text comes from the installed
  // translator.
  QDialogButtonBox buttons(QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(GetParam().cancel));
}
// German, French and English locales show their own language; C and a locale Qt has no
// translations for fall back to German.
INSTANTIATE_TEST_SUITE_P(
    Locales, QtTranslations,
    ::testing::Values(TranslationCase{"de_DE", "Abbrechen"}, TranslationCase{"de_AT", "Abbrechen"},
                      TranslationCase{"fr_FR", "Annuler"}, TranslationCase{"en_US", "Cancel"},
                      TranslationCase{"C", "Abbrechen"}, TranslationCase{"sw_KE", "Abbrechen"}));

// The dialogs the program opens: the folder browser and the colour dialog.
TEST(QtTranslationsGerman, TheFolderAndColourDialogsSpeakGerman) {
  const std::unique_ptr<QTranslator> translations = platform::installQtTranslations(QLocale::c());
  ASSERT_TRUE(translations);
  QFileDialog folders;
  // Without a native dialog Qt builds its own widgets, so the child "lookInLabel" exists and can
  // be read.
  folders.setOptions(QFileDialog::DontUseNativeDialog);
  const QLabel* lookIn = folders.findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_TRUE(lookIn);
  EXPECT_EQ(lookIn->text(), "Suchen in:");
  QColorDialog colours;
  EXPECT_EQ(colours.windowTitle(), "Farbauswahl");
}

TEST(QtTranslationsGerman, RemovedWithTheTranslator) {
  // Destroying the translator at once removes it again, so the button shows Qt's untranslated
  // English text.
  platform::installQtTranslations(QLocale::c()).reset();
  QDialogButtonBox buttons(QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

}  // namespace
