#pragma once
// The two boxes of a find step (the database search's and the title scan's): a document file
// the stream search cannot open, and an error while it searches.
#include <QString>
#include <exception>

class TKvStreamSearch;

// Opens the file in the stream search; when that fails, shows "<path> kann nicht geöffnet
// werden." under the caption "Error" and returns false.
bool openDocumentForSearch(TKvStreamSearch& search, const QString& path);

// Shows the message of an error the search raised (when it has one) under the caption "Suche
// fehlgeschlagen".
void showSearchFailure(const std::exception& error);
