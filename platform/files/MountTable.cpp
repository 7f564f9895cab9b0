/*
 * Reads a mount table into one string and splits it into MountLine records, one for each line that
 * is well formed, undoing octal escapes in the path-like fields. readMountTable supplies the text
 * and parseMountTable the records. hasSuperOption and isNtfsMountType then ask about a single
 * record.
 */
#include "platform/files/MountTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

// Each backslash followed by three octal digits becomes the byte they give, so "\040" becomes a
// blank (32). A backslash that is not followed by three octal digits is kept as it is.
std::string unescapeField(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(char(std::strtol(digits.c_str(), nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

// A mount table longer than this is not one the system wrote.
constexpr size_t kMaxTableBytes = 16 << 20;

}  // namespace

std::string readMountTable(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Reading stops at the end (0), on an error, or when the next piece would go past the 16 MiB
    // (16777216 byte) cap. Only the end keeps the text; the other two cases return it empty.
    if (got <= 0 || text.size() + size_t(got) > kMaxTableBytes) {
      if (got != 0) text.clear();
      break;
    }
    text.append(buffer, size_t(got));
  }
  ::close(fd);
  return text;
}

std::vector<MountLine> parseMountTable(const std::string& text) {
  std::vector<MountLine> result;
  for (const std::string& line : splitAt(text, '\n')) {
    const std::vector<std::string> fields = splitAt(line, ' ');
    size_t dash = 0;
    // Optional fields start at index 6 and run up to the "-" separator, so with none the dash is
    // at 6 itself. Because the search never looks below 6, a dash of 0 means none was found. In
    // the header's example the dash is at 7, with the type at 8, the source at 9 and the super
    // options at 10.
    for (size_t i = 6; i < fields.size() && dash == 0; ++i)
      if (fields[i] == "-") dash = i;
    // A line is skipped unless a type and a source both follow the dash; super options may be
    // absent.
    if (dash == 0 || dash + 2 >= fields.size()) continue;
    const std::string& device = fields[2];
    const size_t colon = device.find(':');
    if (colon == std::string::npos) continue;
    MountLine mount;
    mount.major = unsigned(std::strtoul(device.substr(0, colon).c_str(), nullptr, 10));
    mount.minor = unsigned(std::strtoul(device.substr(colon + 1).c_str(), nullptr, 10));
    mount.mountPoint = unescapeField(fields[4]);
    mount.fileSystem = unescapeField(fields[dash + 1]);
    mount.source = unescapeField(fields[dash + 2]);
    if (dash + 3 < fields.size()) mount.superOptions = unescapeField(fields[dash + 3]);
    result.push_back(std::move(mount));
  }
  return result;
}

bool isNtfsMountType(const std::string& fileSystem) {
  return fileSystem == "ntfs" || fileSystem == "ntfs3" || fileSystem == "fuse" ||
         fileSystem == "fuseblk";
}

bool hasSuperOption(const MountLine& line, const std::string& option) {
  for (const std::string& present : splitAt(line.superOptions, ','))
    if (present == option) return true;
  return false;
}

}  // namespace platform
