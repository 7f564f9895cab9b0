#pragma once
// The documents of the demo drive: a few dozen German and English PDFs with umlauts in their
// names and texts, in a handful of folders.
#include <QString>

namespace pdfmaker {

// Writes them under the host folder (created as needed); returns how many were written.
int writeDemoDocuments(const QString& hostFolder);

}  // namespace pdfmaker
