// UTF-16 units read from bytes in either order, as every reader of UTF-16 bytes reads them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform/text/Utf16Bytes.h"

namespace {

using platform::utf16Unit;

// One row: the raw bytes, their order and the expected text. text[k/2] is also the expected unit
// for the byte pair that starts at k.
struct Utf16Case {
  const char* name;
  QByteArray bytes;
  bool bigEndian;
  std::u16string text;
};
void PrintTo(const Utf16Case& c, std::ostream* out) {
  *out << c.name;
}

class Utf16Bytes : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Bytes, UnitsAndTextMatchTheTable) {
  const Utf16Case& c = GetParam();
  const QString text = platform::utf16FromBytes(c.bytes, c.bigEndian);
  EXPECT_EQ(text, QString::fromStdU16String(c.text));
  // The bound k + 1 < size leaves out a trailing odd byte, as the OddLastByteLeftOut rows expect,
  // so utf16Unit only ever sees complete pairs.
  for (qsizetype k = 0; k + 1 < c.bytes.size(); k += 2)
    EXPECT_EQ(utf16Unit(uchar(c.bytes[k]), uchar(c.bytes[k + 1]), c.bigEndian), c.text[k / 2])
        << "unit " << k / 2;
}

// The same text appears in both orders: AC 20 read little-endian and 20 AC read big-endian both
// give U+20AC. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Bytes,
    ::testing::Values(
        Utf16Case{"Empty", QByteArray(), false, u""},
        Utf16Case{"LittleEndian", QByteArray("A\0\xE4\0\xAC\x20", 6), false, u"A\u00E4\u20AC"},
        Utf16Case{"BigEndian", QByteArray("\0A\0\xE4\x20\xAC", 6), true, u"A\u00E4\u20AC"},
        Utf16Case{"ZeroAndHighest", QByteArray("\0\0\xFF\xFF", 4), false,
                  std::u16string{u'\0', u'\xFFFF'}},
        // A pair of surrogate halves stays two units, each read by itself.
        Utf16Case{"SurrogateHalves", QByteArray("\x35\xD8\x00\xDF", 4), false, u"\xD835\xDF00"},
        Utf16Case{"OddLastByteLeftOut", QByteArray("B\0C", 3), false, u"B"},
        Utf16Case{"OddLastByteLeftOutBigEndian", QByteArray("\0BC", 3), true, u"B"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
