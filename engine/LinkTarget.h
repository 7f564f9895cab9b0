#pragma once
// The target of a file link on a result page: the file's address with every character that
// would end or change it percent-encoded, so that a click reaches the file whatever its name.
#include <QString>
#include <QStringView>

namespace resultpages {

// What a "\" of the address is: a folder separator (the Windows text of a path that the drive
// map does not know) or a character of a host file's name.
enum class Backslash { Separator, NameCharacter };

// "%", "#", "?", the control characters U+0000-U+001F and U+007F, a "\" of a host name and
// blanks at the very end become %XX; every other character stays as it is.
QString encodeLinkTarget(QStringView address, Backslash backslash);

}  // namespace resultpages
