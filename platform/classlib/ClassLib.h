#pragma once
// What the code relies on of the class library where Qt behaves differently (no widgets here:
// the application object of both programs is in GuardedApplication.h).
#include <QColor>
#include <QString>
#include <cstdint>
#include <stdexcept>

class QWidget;

namespace platform {

// Application.ProcessMessages: handles every pending event, returns without waiting.
void ProcessMessages();

// GetTickCount: milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t GetTickCount();

// Application.Title ("Varnik-PDF" / "Koridex"), the caption of the standard boxes.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// An error the class library raises to the handler boundary (EFCreateError, ERegistryException,
// EConvertError ...). Its message is what the standard error box shows.
class VclError : public std::runtime_error {
 public:
  explicit VclError(const QString& message);
  QString message() const { return message_; }

 private:
  QString message_;
};

// The same error when the volume had no room left for what was written (ERROR_DISK_FULL), so
// that a caller whose user must free space can say so; every other caller sees a VclError.
class DiskFullError : public VclError {
 public:
  using VclError::VclError;
};

// TColor in the class library's byte order $00BBGGRR; negative values are system colours
// (clBtnFace, clHighlight, clWindow, clWindowText ...).
using TColor = int32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                 clMedGray = 0xA4A0A0;
constexpr TColor clScrollBar = int32_t(0x80000000), clBackground = int32_t(0x80000001),
                 clHighlight = int32_t(0x8000000D), clHighlightText = int32_t(0x8000000E),
                 clBtnFace = int32_t(0x8000000F), clWindow = int32_t(0x80000005),
                 clWindowText = int32_t(0x80000008), clInfoBk = int32_t(0x80000018),
                 clNone = 0x1FFFFFFF, clDefault = 0x20000000;
constexpr TColor clActiveCaption = int32_t(0x80000002), clInactiveCaption = int32_t(0x80000003),
                 clMenu = int32_t(0x80000004), clWindowFrame = int32_t(0x80000006),
                 clMenuText = int32_t(0x80000007), clCaptionText = int32_t(0x80000009),
                 clActiveBorder = int32_t(0x8000000A), clInactiveBorder = int32_t(0x8000000B),
                 clAppWorkSpace = int32_t(0x8000000C), clBtnShadow = int32_t(0x80000010),
                 clGrayText = int32_t(0x80000011), clBtnText = int32_t(0x80000012),
                 clInactiveCaptionText = int32_t(0x80000013), clBtnHighlight = int32_t(0x80000014),
                 cl3DDkShadow = int32_t(0x80000015), cl3DLight = int32_t(0x80000016),
                 clInfoText = int32_t(0x80000017), clHotLight = int32_t(0x8000001A),
                 clGradientActiveCaption = int32_t(0x8000001B),
                 clGradientInactiveCaption = int32_t(0x8000001C),
                 clMenuHighlight = int32_t(0x8000001D), clMenuBar = int32_t(0x8000001E);
// ColorToString: the name ("clBlack") for a named colour, else "$" + eight hex digits.
QString ColorToString(TColor color);
// StringToColor: names in any letter case, "$hex", or a decimal number; throws VclError
// ("'%s' ist kein gültiger Integerwert") for anything else.
TColor StringToColor(const QString& text);
bool tryStringToColor(const QString& text, TColor& color);
// The RGB a colour stands for (system colours resolved through the current palette).
QColor toQColor(TColor color);
TColor fromQColor(const QColor& color);

// Format('%.0n', [value]) through the user's locale: thousands separators, no decimals.
QString formatThousands(double value);

// CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE): <0, 0, >0, by the user's locale.
int compareTextIgnoreCase(const QString& a, const QString& b);

}  // namespace platform
