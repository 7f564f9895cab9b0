#include "engine/LinkTarget.h"

namespace resultpages {

namespace {

// A browser reads "#" as a fragment, "?" as a query and "%" as an escape; it drops tabs and
// line breaks anywhere, blanks at the end, and takes "\" for "/" in a file address.
bool endsOrChangesAddress(char16_t c, Backslash backslash) {
  return c == u'%' || c == u'#' || c == u'?' || c < 0x20 || c == 0x7F ||
         (c == u'\\' && backslash == Backslash::NameCharacter);
}

void appendEscape(QString& target, char16_t c) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  target += u'%';
  target += QChar(kHex[c >> 4]);
  target += QChar(kHex[c & 0xF]);
}

}  // namespace

QString encodeLinkTarget(QStringView address, Backslash backslash) {
  qsizetype end = address.size();
  while (end > 0 && address[end - 1] == u' ') --end;
  QString target;
  target.reserve(address.size());
  for (qsizetype i = 0; i < address.size(); ++i) {
    const char16_t c = address[i].unicode();
    if (endsOrChangesAddress(c, backslash) || i >= end)
      appendEscape(target, c);
    else
      target += QChar(c);
  }
  return target;
}

}  // namespace resultpages
