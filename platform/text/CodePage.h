#pragma once
// The system's ANSI code page is Windows-1252, fixed. Every byte survives the round trip:
// the five bytes 1252 leaves undefined (81 8D 8F 90 9D) map to U+0081 ... U+009D and back.
#include <QByteArray>
#include <QString>
#include <array>

namespace platform {

// MultiByteToWideChar(CP_ACP): one UTF-16 unit per byte.
char16_t ansiCharToWide(unsigned char byte);
QString ansiToWide(QByteArrayView bytes);

// WideCharToMultiByte(CP_ACP) with composite check and default character: a character that
// 1252 lacks becomes "?"; a base letter followed by a combining mark is composed first.
// usedDefault (optional) tells whether any "?" was substituted.
unsigned char wideCharToAnsi(char16_t unit, bool* usedDefault = nullptr);
QByteArray wideToAnsi(QStringView text, bool* usedDefault = nullptr);
// A text as it comes back through the ANSI code page (captions, ANSI file names, the registry):
// what 1252 cannot hold is lost as in wideToAnsi.
QString throughAnsi(QStringView text);

// The 1252 case tables: A-Z, C0-DE without D7, 8A/9A, 8C/9C, 8E/9E, 9F/FF. The lower-case
// table is open to scans that lower every byte they look at.
extern const std::array<unsigned char, 256> kAnsiLowerTable;
inline unsigned char ansiLower(unsigned char byte) {
  return kAnsiLowerTable[byte];
}
unsigned char ansiUpper(unsigned char byte);
void CharLowerBuffA(char* buffer, qsizetype length);
void CharUpperBuffA(char* buffer, qsizetype length);

// Unicode simple lower-case mapping of single UTF-16 units (surrogates stay as they are).
char16_t wideLower(char16_t unit);
// The simple upper-case mapping of one UTF-16 unit, as NTFS upper-cases names for their order
// ("ß" and "ﬁ" stay as they are; surrogates too).
char16_t wideUpper(char16_t unit);
void CharLowerBuffW(char16_t* buffer, qsizetype length);
QString wideLowerCase(QStringView text);
QString wideUpperCase(QStringView text);

// The Unicode unit's trims: white space and control characters (every unit <= U+0020).
QString wideTrim(QStringView text);
// The same trim without copying: a view into `text`.
QStringView wideTrimmedView(QStringView text);
QString wideTrimLeft(QStringView text);
QString wideTrimRight(QStringView text);

}  // namespace platform
