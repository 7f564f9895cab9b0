#pragma once
// How the document pane's viewer feeds the overlay memo: every text page drawn outside a
// database search empties the memo, hands it each drawn line decoded by the kind of document
// shown (at most 200 lines), finishes it and starts the title timer; the page offset is
// recorded for every page, also during a search. The memo itself sits behind a small target
// interface, so the rules run without a window.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "viewer/BinHexModel.h"

namespace viewermemo {

struct ViewerMemoTarget {
  virtual ~ViewerMemoTarget() = default;
  virtual void clearMemo() = 0;
  virtual void addMemoLine(const QString& line) = 0;
  // LetztesUmbruchZeicheEntfernen after the page's last line.
  virtual void finishMemoPage() = 0;
  // The memo as high as the viewer (every line output outside a search).
  virtual void matchViewerHeight() = 0;
  // Width: the viewer's + 4 pixels, or - 16 while its vertical bar shows.
  virtual void fitViewerWidth(bool verticalBarShown) = 0;
  // Timer2 switched on; a running timer keeps running.
  virtual void startTitleTimer() = 0;
};

// What the feed follows of its owner's state, read at every line and page (the owner's loads
// and search runs change it between pages) and written as pages are drawn.
struct ViewerMemoState {
  const bool& searchModeActive;  // a search or title scan drives the viewer: the memo stays
  const bool& kindAnsi;          // the document kind shown, by which each line is decoded
  const bool& kindUtf8;
  const bool& kindUnicode;
  bool& pageDrawn;      // set by every line drawn outside a search
  int64_t& pageOffset;  // the ViewPos of every page, also during a search
};

// The memo line of a drawn line for each kind flag that is set, in the order ANSI, UTF-8,
// UTF-16; the drawn text is the last of them (none: nothing is added or drawn).
QString MemoLineAnsi(const QString& line);
QString MemoLineUtf8(const QString& line);

class ViewerMemoFeed : public BinHexPageHooks {
 public:
  ViewerMemoFeed(ViewerMemoTarget& target, ViewerMemoState state)
      : target_(target), state_(state) {}
  void OutputTextLine(QPainter* painter, int x, int y, const QString& line) override;
  void PageStarted(int64_t viewPos) override;
  void PageFinished() override;
  void VerticalBarUpdated(bool shown) override;
  // The memo is emptied (outside a search): it never keeps a page the viewer no longer shows.
  void NothingShown() override;
  // The memo position of a file offset on the page drawn last, whose lines (page) the memo
  // holds each decoded as above and followed by one line break; drawn lines hold no marks of
  // non-printable characters. -1 when no line of the page holds a character at the offset.
  int64_t MemoPosition(const TStrPositions& page, int64_t offset) const;

 private:
  // The memo lines of one drawn line, one for each kind flag that is set.
  QStringList memoLinesOf(const QString& line) const;

  ViewerMemoTarget& target_;
  ViewerMemoState state_;
  int pageLines_ = 0;
  bool inPage_ = false;
};

}  // namespace viewermemo
