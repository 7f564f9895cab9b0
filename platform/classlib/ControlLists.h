#pragma once
// Loading and saving of the Unicode controls' lists (memo, list box, combo box, rich edit), by
// UTF-16 file name. Reading honours FF FE, FE FF and EF BB BF; a file without one of these
// marks is text of the ANSI code page. Saving writes FF FE and UTF-16 little-endian.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/classlib/WholeFileStreams.h"

namespace platform {

// The whole text of a file as a control's list reads it (mark decoded, ending at the first
// U+0000, as the control's text ends there). Throws VclError "Datei %s kann nicht geöffnet
// werden" when the file cannot be opened.
QString LoadControlText(const QString& fileName);
// The text as a memo holds it after loading: every line break (CR LF, CR or LF) as CR LF.
QString LoadMemoText(const QString& fileName);
// The lines as a list box, combo box or memo holds them: split at CR LF, CR or LF; a line
// break at the very end starts no further line.
QStringList LoadControlLines(const QString& fileName);

// The decoding step alone, for bytes already read.
QString decodeControlBytes(QByteArrayView bytes);

// A list box's items saved to a file: FF FE, then every item followed by CR LF.
void SaveListBoxItems(const QStringList& items, const QString& fileName);
// A memo saved to a file: FF FE, then the memo's whole text as it stands.
void SaveMemoText(const QString& text, const QString& fileName);
// A memo filled line by line holds every line followed by CR LF; this saves exactly that.
void SaveMemoLines(const QStringList& lines, const QString& fileName);

// Splits at CR LF, CR and LF (and, when extraBreaks is set, at VT, FF, U+2028 and U+2029);
// the text ends at its first U+0000.
QStringList splitTextLines(QStringView text, bool extraBreaks = false);

// Every line followed by CR LF, the last one too; empty for no lines.
QString linesWithCrLf(const QStringList& lines);
// Writes FF FE and the text as UTF-16 little-endian, through ReplacingFileWriter.
void saveUtf16File(const QString& text, const QString& windowsPath);
}  // namespace platform
