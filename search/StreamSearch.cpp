#include "search/StreamSearch.h"

TKvStreamSearch::TKvStreamSearch(QObject* AOwner) : QObject(AOwner) {}
TKvStreamSearch::~TKvStreamSearch() {
  FreeStream();
}
void TKvStreamSearch::SetFileName(const QString&) {}
void TKvStreamSearch::SetStream(TKvSearchStream* AStream) {
  Stream_ = AStream;
}
void TKvStreamSearch::FreeStream() {}
bool TKvStreamSearch::FindFirst(const QString&, TKvEncoding, TKvStreamSearchOptions, int64_t) {
  return false;
}
bool TKvStreamSearch::FindNext() {
  return false;
}
void TKvStreamSearch::SetContext(std::unique_ptr<StreamSearchContext> context) {
  context_ = std::move(context);
}
