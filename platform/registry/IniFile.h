#pragma once
// GetPrivateProfileStringA over an INI file in the ANSI code page: "[Section]" lines and
// "Key=Value" lines, ";" comment lines, CR LF or LF line ends, lines of any length. Section
// and key names compare without regard to case (the 1252 case table); the first of duplicate
// sections and keys counts; a value is trimmed and loses one pair of enclosing quotes.
#include <QByteArray>

namespace platform {

// The value of key in section of the INI text contents; defaultValue (its trailing blanks
// removed) when the section or the key is missing.
QByteArray profileValue(const QByteArray& contents, const QByteArray& section,
                        const QByteArray& key, const QByteArray& defaultValue);

// The same, read from the file fileName (an ANSI Windows path through the drive map). A file
// that is missing or cannot be read gives the default.
QByteArray GetPrivateProfileStringA(const QByteArray& section, const QByteArray& key,
                                    const QByteArray& defaultValue, const QByteArray& fileName);

}  // namespace platform
