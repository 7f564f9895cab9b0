#include "search/BinHexModel.h"

#include "search/StreamSearch.h"

void BinHexPageHooks::OutputTextLine(QPainter&, int, int, const QString&) {}
void BinHexPageHooks::PageStarted(int64_t) {}
void BinHexPageHooks::PageFinished() {}
void BinHexPageHooks::VerticalBarUpdated(bool) {}

BinHexModel::BinHexModel() : StreamSearch_(std::make_unique<TKvStreamSearch>()) {}
BinHexModel::~BinHexModel() = default;
