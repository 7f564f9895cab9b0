#pragma once
// Small real PDF files for tests, written by the project's PDF writer: one page, the given lines
// (umlauts, and any other character through the font's ToUnicode map), readable by pdftotext.
#include <QString>
#include <QStringList>

namespace testing_support {

// Writes the PDF to the host path; false when the file cannot be written.
bool writeTestPdf(const QString& hostPath, const QStringList& lines);

// The text pdftotext extracts from a PDF ("-layout -enc UTF-8"), empty when it fails.
QByteArray pdfText(const QString& hostPath);

}  // namespace testing_support
