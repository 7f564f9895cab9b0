#pragma once
// Small PDF files written by the project itself: the help document (HTML laid out by Qt) and
// plain text documents for tests, benchmarks and the demo drive (Helvetica, WinAnsi encoding,
// so umlauts come out of any text extractor as themselves).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pdfmaker {

struct TextDocument {
  // One text per page; lines separated by "\n". Characters outside code page 1252 become "?".
  QStringList pages;
  QString title;
  // Not empty: the document is encrypted (RC4, 40-bit key) and opens only with this password.
  QString userPassword;
  // Set: characters of the pages outside code page 1252 (those above U+FFFF too) are drawn with
  // spare codes of the font, whose ToUnicode map gives them back to a text extractor as
  // themselves. The font has 32 spare codes; further characters stay "?".
  bool mapOtherCharacters = false;
};

// The bytes of a text document.
QByteArray textDocumentBytes(const TextDocument& document);
// Splits a long text into pages of at most linesPerPage lines.
QStringList pagesOfText(const QString& text, int linesPerPage = 60);
// The start of a PDF that breaks off: no readable document.
QByteArray damagedDocumentBytes();

// Writes bytes to a host path; false when the file cannot be written.
bool writeFile(const QString& hostPath, const QByteArray& bytes);

// The help document: HTML laid out on A4 pages (needs a QGuiApplication).
bool writeHtmlDocument(const QString& hostPath, const QString& html, const QString& title);

}  // namespace pdfmaker
