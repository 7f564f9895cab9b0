#pragma once
// Readable failure messages: Qt texts printed as text (control characters escaped) instead of
// as arrays of units.
#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"';
  for (QChar c : text) {
    if (c.unicode() < 0x20)
      *os << "\\x" << std::hex << int(c.unicode()) << std::dec;
    else
      *os << QString(c).toStdString();
  }
  *os << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"';
  for (char b : bytes) {
    const unsigned char u = static_cast<unsigned char>(b);
    if (u < 0x20 || u >= 0x7F)
      *os << "\\x" << std::hex << int(u) << std::dec;
    else
      *os << b;
  }
  *os << '"';
}
