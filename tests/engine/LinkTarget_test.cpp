// The link target of a file address: what would end or change the address is percent-encoded,
// everything else stays as the page writes it.
#include "engine/LinkTarget.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

using namespace resultpages;

namespace {

// One row: a file address, how backslashes in it are treated, and the exact expected target.
struct TargetCase {
  const char* label;
  QString address;
  Backslash backslash;
  QString target;
};

// Names a failing row by its label.
void PrintTo(const TargetCase& row, std::ostream* out) {
  *out << row.label;
}

class LinkTargetEncoding : public ::testing::TestWithParam<TargetCase> {};

TEST_P(LinkTargetEncoding, MatchesTheTable) {
  // The target must match character for character, so any extra or missing escape fails.
  EXPECT_EQ(encodeLinkTarget(GetParam().address, GetParam().backslash), GetParam().target);
}

// With NameCharacter a backslash is part of a name and is encoded as %5C; with Separator it stays
// as it is.
constexpr Backslash kHost = Backslash::NameCharacter;
constexpr Backslash kWindows = Backslash::Separator;

// '?', '#' and '%' are encoded, and a "%41" already in the name becomes "%2541" instead of being
// taken as an escape; controls 00 to 1F, 7F and trailing blanks are encoded, while inner blanks,
// the C1 control U+0085, HTML characters and non-ASCII stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Names, LinkTargetEncoding,
    ::testing::Values(
        TargetCase{"plain", u"file:///srv/Akten/Plan 1.pdf"_qs, kHost,
                   u"file:///srv/Akten/Plan 1.pdf"_qs},
        TargetCase{"question mark", u"file:///a/frage?zeichen.pdf"_qs, kHost,
                   u"file:///a/frage%3Fzeichen.pdf"_qs},
        TargetCase{"hash", u"file:///a/Nr#5.pdf"_qs, kHost, u"file:///a/Nr%235.pdf"_qs},
        TargetCase{"percent", u"file:///a/100%.pdf"_qs, kHost, u"file:///a/100%25.pdf"_qs},
        TargetCase{"escape-like %41", u"file:///a/a%41b.pdf"_qs, kHost,
                   u"file:///a/a%2541b.pdf"_qs},
        TargetCase{"tab", u"file:///a/tab\tname.pdf"_qs, kHost, u"file:///a/tab%09name.pdf"_qs},
        TargetCase{"line breaks", u"file:///a/x\r\ny.pdf"_qs, kHost, u"file:///a/x%0D%0Ay.pdf"_qs},
        TargetCase{"controls 00 01 1B 1F", u"file:///a/\0\u0001\u001B\u001F.pdf"_qs, kHost,
                   u"file:///a/%00%01%1B%1F.pdf"_qs},
        TargetCase{"delete 7F", u"file:///a/a\u007Fb.pdf"_qs, kHost, u"file:///a/a%7Fb.pdf"_qs},
        TargetCase{"C1 control stays", u"file:///a/a\u0085b.pdf"_qs, kHost,
                   u"file:///a/a\u0085b.pdf"_qs},
        TargetCase{"blanks at the end", u"file:///a/Ende.pdf  "_qs, kHost,
                   u"file:///a/Ende.pdf%20%20"_qs},
        TargetCase{"HTML characters stay", u"file:///a/x&y<z>'\".pdf"_qs, kHost,
                   u"file:///a/x&y<z>'\".pdf"_qs},
        TargetCase{"umlauts and above FFFF stay", u"file:///a/Müller \U0001F4C4.pdf"_qs, kHost,
                   u"file:///a/Müller \U0001F4C4.pdf"_qs},
        TargetCase{"backslash of a host name", u"file:///a/Band\\2/x.pdf"_qs, kHost,
                   u"file:///a/Band%5C2/x.pdf"_qs},
        TargetCase{"backslash of the Windows text", u"file:///C:\\Temp\\a?.htm"_qs, kWindows,
                   u"file:///C:\\Temp\\a%3F.htm"_qs}));

}  // namespace
