#pragma once
// Design client sizes of the search window's regions (window 1035 x 536), shared by the files
// that create the controls of each region.
#include <QSize>

namespace suchform {

inline const QSize kLeftPane(483, 395);
inline const QSize kRightPane(534, 395);
inline const QSize kBottomBar(1019, 63);
inline const QSize kPanel2(467, 241);

}  // namespace suchform
