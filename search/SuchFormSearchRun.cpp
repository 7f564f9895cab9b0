// "Lokale Suche": the database search over the current database's documents.
#include "search/SuchForm.h"

void TSuchForm::OKBtnClick() {
  // The search run goes here; the window then closes with the button's modal result 1.
}
