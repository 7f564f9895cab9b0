/*
 * Bridges class-library behaviour to Qt: event pumping, a tick counter, the application title, the
 * error type the class library raises, colour conversion and locale-aware number formatting and
 * text comparison. The title is the only shared state; a mutex guards it because any thread may
 * read or set it. Colours pass through one table of names in both directions. Parsing is in
 * parseInteger, which StringToColor and tryStringToColor use for text that is not a colour name.
 * toQColor resolves system colours through the palette that is current at the moment of the call.
 */
#include "platform/classlib/ClassLib.h"

#include <QCollator>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMutex>
#include <QPalette>
#include <chrono>

namespace platform {

// Without a QCoreApplication object there is no event loop to drain, so the call then does
// nothing; events posted later are not waited for.
void ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Steady-clock milliseconds cut to 32 bits, so the value wraps after 2^32 ms (about 49.7 days);
// differences taken by unsigned subtraction stay right across the wrap.
uint32_t GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {
QMutex titleMutex;
QString title;
}  // namespace

// A title set through setApplicationTitle wins; an empty one falls back to the application name,
// and without an application object the result is empty.
QString applicationTitle() {
  QMutexLocker lock(&titleMutex);
  if (!title.isEmpty()) return title;
  return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

void setApplicationTitle(const QString& newTitle) {
  QMutexLocker lock(&titleMutex);
  title = newTitle;
}

// The QString is kept beside the std::string that what() returns, so message() gives the text back
// without converting it again.
VclError::VclError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

// ---------------------------------------------------------------------------------------------

namespace {

struct NamedColor {
  TColor color;
  const char* name;
};

// The class library's colour names in its own order: the first name of a value is its text.
constexpr NamedColor kNamedColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// StrToInt of the class library: optional sign, decimal, or "$"/"0x" hexadecimal (up to 32 bits).
bool parseInteger(const QString& text, int32_t& value) {
  QString s = text;
  // Only leading spaces are skipped; tabs or trailing blanks fail the digit check below.
  qsizetype start = 0;
  while (start < s.size() && s[start] == u' ') ++start;
  s = s.mid(start);
  bool negative = false;
  if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
    negative = s[0] == u'-';
    s = s.mid(1);
  }
  // "$" or "0x" in any case switches to hexadecimal after the sign, so "-$10" gives -16.
  int base = 10;
  if (s.startsWith(u'$')) {
    base = 16;
    s = s.mid(1);
  } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
    base = 16;
    s = s.mid(2);
  }
  // Empty text, or a sign or prefix with no digits after it, is rejected.
  if (s.isEmpty()) return false;
  // Every remaining character must be a digit of the base, so inner blanks or a second sign fail
  // here rather than being left to toULongLong.
  for (QChar c : s) {
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    const bool hexLetter = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    if (!digit && !(base == 16 && hexLetter)) return false;
  }
  bool ok = false;
  const qulonglong magnitude = s.toULongLong(&ok, base);
  if (!ok) return false;
  // Hexadecimal takes any 32-bit pattern and reinterprets it: "$80000000" gives -2147483648, the
  // value of clScrollBar. A sign then negates that pattern.
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFULL) return false;
    const uint32_t bits = uint32_t(magnitude);
    value = negative ? -int32_t(bits) : int32_t(bits);
    return true;
  }
  // Decimal keeps the signed range: "-2147483648" passes (magnitude 0x80000000), "2147483648"
  // fails.
  if (negative ? magnitude > 0x80000000ULL : magnitude > 0x7FFFFFFFULL) return false;
  value = negative ? int32_t(-qlonglong(magnitude)) : int32_t(magnitude);
  return true;
}

}  // namespace

// The first table entry holding the colour gives its name; other values become "$" plus eight hex
// digits, e.g. 0x123456 gives "$00123456" and -1 gives "$FFFFFFFF".
QString ColorToString(TColor color) {
  for (const NamedColor& named : kNamedColors)
    if (named.color == color) return QString::fromLatin1(named.name);
  return QStringLiteral("$%1").arg(uint32_t(color), 8, 16, QChar(u'0')).toUpper();
}

// Names are tried first in any letter case, so "CLRED" gives clRed; only after that is the text
// read as a number.
bool tryStringToColor(const QString& text, TColor& color) {
  for (const NamedColor& named : kNamedColors) {
    if (text.compare(QLatin1StringView(named.name), Qt::CaseInsensitive) == 0) {
      color = named.color;
      return true;
    }
  }
  int32_t value = 0;
  if (!parseInteger(text, value)) return false;
  color = value;
  return true;
}

// clBlack is only a starting value; on failure a VclError is thrown instead of returning it.
TColor StringToColor(const QString& text) {
  TColor color = clBlack;
  if (!tryStringToColor(text, color))
    throw VclError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
  return color;
}

QColor toQColor(TColor color) {
  // clNone becomes fully transparent.
  if (color == clNone) return QColor(Qt::transparent);
  // Negative values are system colours: the low byte is the system colour index and picks a role
  // of the current application palette, e.g. clBtnFace (0x8000000F) maps to Button.
  if (color < 0) {
    const QPalette palette = QGuiApplication::palette();
    switch (uint32_t(color) & 0xFF) {
      case 0x00:  // scroll bar
      case 0x0F:  // button face
      case 0x16:  // 3D light
        return palette.color(QPalette::Button);
      case 0x01:  // desktop
      case 0x0C:  // application work space
      case 0x04:  // menu
      case 0x1E:  // menu bar
        return palette.color(QPalette::Window);
      case 0x02:  // active caption
      case 0x0A:
      case 0x0D:  // highlight
      case 0x1B:
      case 0x1D:
        return palette.color(QPalette::Highlight);
      case 0x0E:  // highlight text
        return palette.color(QPalette::HighlightedText);
      case 0x05:  // window
        return palette.color(QPalette::Base);
      case 0x06:  // window frame
      case 0x15:
        return palette.color(QPalette::Shadow);
      case 0x07:  // menu text
      case 0x08:  // window text
        return palette.color(QPalette::Text);
      case 0x09:  // caption text
        return palette.color(QPalette::HighlightedText);
      case 0x10:  // button shadow
        return palette.color(QPalette::Mid);
      case 0x11:  // grey text
      case 0x13:
        return palette.color(QPalette::Disabled, QPalette::Text);
      case 0x12:  // button text
        return palette.color(QPalette::ButtonText);
      case 0x14:  // button highlight
        return palette.color(QPalette::Light);
      case 0x17:  // info text
        return palette.color(QPalette::ToolTipText);
      case 0x18:  // info background
        return palette.color(QPalette::ToolTipBase);
      case 0x1A:  // hot light
        return palette.color(QPalette::Link);
      // Indexes without a role of their own, such as 0x03 or 0x0B, take the window colour.
      default:
        return palette.color(QPalette::Window);
    }
  }
  // clDefault (0x20000000) is positive, so it is tested only after the system colours.
  if (color == clDefault) return QGuiApplication::palette().color(QPalette::Base);
  // Bytes are read in $00BBGGRR order and the top byte is ignored: clSkyBlue 0xF0CAA6 gives red
  // 0xA6, green 0xCA, blue 0xF0.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Alpha is dropped, and the result is at most 0xFFFFFF, so it is never a system colour, clNone or
// clDefault.
TColor fromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

// Rounds to a whole number: 1234567.6 gives "1,234,568" where the locale groups digits with
// commas.
QString formatThousands(double value) {
  QLocale locale = QLocale::system();
  // "%.0n" always groups the digits, also where the locale (C) would leave them bare.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 0);
}

int compareTextIgnoreCase(const QString& a, const QString& b) {
  // One collator per thread, built on that thread's first call with the system locale of that
  // moment; the collator does not see later locale changes.
  thread_local QCollator collator = [] {
    QCollator c(QLocale::system());
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  const int result = collator.compare(a, b);
  // The collator's result is folded to -1, 0 or 1.
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

}  // namespace platform
