/*
 * Generates the demo PDFs from a fixed topic table. Each row gives a folder below the host folder,
 * the file name and title, an opening subject line and the language. A running counter sets each
 * document's page count and where its cycle through eight stock sentences starts, so the text is
 * the same on every run. The pages are plain text, handed to the text document writer of PdfMaker.
 */
#include "assets/tools/DemoDocuments.h"

#include <QDir>
#include <QStringList>

#include "assets/tools/PdfMaker.h"

namespace pdfmaker {

namespace {

// folder is relative to the host folder and may contain "/" for a subfolder. name is both the
// title and the file name before ".pdf". german picks the sentence set and the fixed wording of
// the page.
struct Topic {
  const char16_t* folder;
  const char16_t* name;
  const char16_t* subject;
  bool german;
};

// Each row becomes one file, in table order. A nested folder such as "Akten/Archiv 2019" is
// created together with its parent.
const Topic kTopics[] = {
    {u"Akten", u"Prüfbericht Brücke Süd", u"die Prüfung der Brücke über die Süderelbe", true},
    {u"Akten", u"Straßenbau Köln", u"den Straßenbau in Köln-Mülheim", true},
    {u"Akten", u"Gebührenordnung", u"die Gebühren für Grundstücksübertragungen", true},
    {u"Akten", u"Übersicht Zuständigkeiten", u"die Zuständigkeiten der Ämter", true},
    {u"Akten/Archiv 2019", u"Jahresabschluss 2019", u"den Jahresabschluss und die Rücklagen", true},
    {u"Akten/Archiv 2019", u"Protokoll Gemeinderat März", u"die Sitzung des Gemeinderats im März",
     true},
    {u"Akten/Archiv 2019", u"Bürgerbefragung Ergebnisse", u"die Ergebnisse der Bürgerbefragung",
     true},
    {u"Berichte", u"Wärmepumpen im Altbau", u"den Einbau von Wärmepumpen in älteren Häusern", true},
    {u"Berichte", u"Grundwasser Messstellen", u"die Grundwassermessstellen am Fluss", true},
    {u"Berichte", u"Lärmschutz an Schienenwegen", u"den Lärmschutz an Güterstrecken", true},
    {u"Berichte", u"Förderprogramm Städtebau", u"die Förderung des Städtebaus in Kleinstädten",
     true},
    {u"Berichte", u"Schülerbeförderung", u"die Beförderung der Schüler im ländlichen Raum", true},
    {u"Berichte/Ökologie", u"Moore und Klimaschutz", u"die Wiedervernässung der Moore", true},
    {u"Berichte/Ökologie", u"Artenvielfalt Wiesen", u"die Artenvielfalt auf Streuobstwiesen", true},
    {u"Berichte/Ökologie", u"Gewässergüte Bäche", u"die Gewässergüte kleiner Bäche", true},
    {u"Handbücher", u"Bedienungsanleitung Drucker", u"die Bedienung des Etagendruckers", true},
    {u"Handbücher", u"Kurzanleitung Telefonanlage", u"die Rufumleitung der Telefonanlage", true},
    {u"Handbücher", u"Hinweise zur Datensicherung", u"die tägliche Datensicherung", true},
    {u"Handbücher", u"Größentabelle Schutzkleidung", u"die Größen der Schutzkleidung", true},
    {u"English", u"Annual report 2024", u"the annual report of the municipal works", false},
    {u"English", u"Bridge inspection summary", u"the inspection of the southern bridge", false},
    {u"English", u"Groundwater monitoring", u"the monitoring wells along the river", false},
    {u"English", u"Noise protection study", u"noise barriers along freight lines", false},
    {u"English", u"User guide printer", u"the use of the floor printer", false},
    {u"English", u"Café Müller minutes", u"the meeting held at Café Müller in Zürich", false},
    {u"English/Research", u"Peat bogs and climate", u"the rewetting of peat bogs", false},
    {u"English/Research", u"Meadow biodiversity", u"biodiversity of orchard meadows", false},
    {u"English/Research", u"Stream water quality", u"water quality of small streams", false},
    {u"English/Research", u"Heat pumps in old houses", u"heat pumps in older buildings", false},
    {u"Verschiedenes", u"Rezepte Großmutter", u"die Rezepte für Apfelstrudel und Spätzle", true},
    {u"Verschiedenes", u"Wanderführer Schwäbische Alb", u"die Wanderwege über die Schwäbische Alb",
     true},
    {u"Verschiedenes", u"Vereinssatzung Fußballclub", u"die Satzung des Fußballclubs", true},
    {u"Verschiedenes", u"Einkaufsliste Büro", u"den Bürobedarf für das Quartal", true},
    {u"Verschiedenes", u"Notizen Besprechung", u"die Notizen der Besprechung am Dienstag", true},
    {u"Verschiedenes", u"Reisekosten Übersicht", u"die Reisekosten des Außendienstes", true},
    {u"Verschiedenes", u"Ölheizung Wartung", u"die Wartung der Ölheizung", true},
};

// Exactly eight entries per language: documentPages picks sentences modulo 8, so both arrays must
// keep that length.
const char16_t* const kGermanSentences[] = {
    u"Die Ergebnisse wurden sorgfältig geprüft und mit den Vorjahren verglichen.",
    u"Für die Umsetzung sind zusätzliche Mittel in Höhe von 12.500 € nötig.",
    u"Die Bürgerinnen und Bürger äußerten sich überwiegend zufrieden.",
    u"Größere Schäden wurden nicht festgestellt; kleinere Mängel sind zu beheben.",
    u"Eine Überprüfung im nächsten Frühjahr wird empfohlen.",
    u"Die Zuständigkeit liegt beim Amt für Straßen und Gewässer.",
    u"Außerdem müssen die Öffnungszeiten der Ämter angepasst werden.",
    u"Der Bericht enthält Tabellen, Maße und Gewichte der geprüften Bauteile.",
};
const char16_t* const kEnglishSentences[] = {
    u"The results were checked carefully and compared with previous years.",
    u"Additional funds of 12,500 euros are needed for the work.",
    u"Residents were mostly satisfied with the new opening hours.",
    u"No major damage was found; minor defects are to be repaired.",
    u"A further review next spring is recommended.",
    u"The report was discussed with Mr Böhm and Ms Jürgens.",
    u"Measurements were taken at the weir near Göttingen.",
    u"Tables at the end list sizes and weights of the parts inspected.",
};

// The pages of one document: title, subject line, thirty sentences and the page number.
QStringList documentPages(const Topic& topic, int pageCount, int seed) {
  const QString title = QString::fromUtf16(topic.name);
  const QString subject = QString::fromUtf16(topic.subject);
  const char16_t* const* sentences = topic.german ? kGermanSentences : kEnglishSentences;
  QStringList pages;
  for (int p = 0; p < pageCount; ++p) {
    QStringList lines{title, QString(),
                      (topic.german ? QStringLiteral("Dieser Bericht behandelt ")
                                    : QStringLiteral("This report covers ")) +
                          subject + u'.'};
    // The sentence index moves on by one per line and by one per page: with seed 5, page 0 starts
    // at index 5 and page 1 at index 6. Thirty lines go round the eight sentences three times plus
    // six, so six sentences appear four times.
    for (int l = 0; l < 30; ++l) lines.append(QString::fromUtf16(sentences[(seed + p + l) % 8]));
    // Every page thus has 34 lines: title, blank, subject line, 30 sentences and this page line,
    // such as "Seite 2 von 3".
    lines.append(
        (topic.german ? QStringLiteral("Seite %1 von %2") : QStringLiteral("Page %1 of %2"))
            .arg(p + 1)
            .arg(pageCount));
    // pageContent later splits on these newlines to set one text line each.
    pages.append(lines.join(u'\n'));
  }
  return pages;
}

}  // namespace

int writeDemoDocuments(const QString& hostFolder) {
  int written = 0;
  int seed = 0;
  for (const Topic& topic : kTopics) {
    const QString folder = hostFolder + u'/' + QString::fromUtf16(topic.folder);
    // A folder that cannot be made skips its topic without advancing seed. Later topics then get
    // the page counts and sentence starts the skipped one would have had.
    if (!QDir().mkpath(folder)) continue;
    const QString title = QString::fromUtf16(topic.name);
    TextDocument document;
    document.title = title;
    // Page counts cycle 1, 2, 3, 4: the topic reached with seed 6 gets 1 + 6 % 4 = 3 pages.
    document.pages = documentPages(topic, 1 + seed % 4, seed);
    // An existing file of that name is overwritten, and only a complete write is counted.
    if (writeFile(folder + u'/' + title + QStringLiteral(".pdf"), textDocumentBytes(document)))
      ++written;
    ++seed;
  }
  // main treats 0 as failure.
  return written;
}

}  // namespace pdfmaker
