// The table of settings: the names and first-run values the registry holds.
#include <gtest/gtest.h>

#include "app/Settings.h"

namespace {

struct FirstRunCase {
  const char* name;
  const char* value;  // nullptr: worked out by the main window
};

// The first run writes these values in this order.
const FirstRunCase kFirstRun[] = {
    {"Ausgewaehlte_Datenbank", "-1"},
    {"Themen-Webseite", "0"},
    {"Ausgewaehlte_Webseite", "0"},
    {"Farbe", nullptr},
    {"HinweistextFarbe", nullptr},
    {"Hoehe", "506"},
    {"Weite", nullptr},
    {"SHoehe", "500"},
    {"SWeite", nullptr},
    {"Browser", "standard"},
    {"Suchwort_in_Zwischenablage_kopieren", "1"},
    {"Kurzhinweis_imViewer_anzeigen", "1"},
};

TEST(SettingsTable, FirstRunWritesTheseInOrder) {
  ASSERT_EQ(std::size(settings::FirstRunSettings), std::size(kFirstRun));
  for (size_t i = 0; i < std::size(kFirstRun); ++i) {
    SCOPED_TRACE(kFirstRun[i].name);
    const Setting& setting = *settings::FirstRunSettings[i];
    EXPECT_STREQ(setting.name, kFirstRun[i].name);
    if (kFirstRun[i].value)
      EXPECT_STREQ(setting.firstRunDefault, kFirstRun[i].value);
    else
      EXPECT_EQ(setting.firstRunDefault, nullptr);
  }
}

TEST(SettingsTable, AnEntryReadsAndWritesItsValue) {
  settings::ViewerFontSize.write(QStringLiteral("14"));
  EXPECT_EQ(readSetting(QStringLiteral("SchriftsizeTextViewer")), QStringLiteral("14"));
  writeSetting(QStringLiteral("Varnik_Control"), QStringLiteral("E:\\Kontrolle"));
  EXPECT_EQ(settings::ControlFolder.read(), QStringLiteral("E:\\Kontrolle"));
}

}  // namespace
