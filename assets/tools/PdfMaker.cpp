/*
 * Writes PDF files byte by byte. textDocumentBytes lays out a fixed object list: catalog, page
 * tree, one Helvetica font, info, encryption dictionary, a page and content stream per page, and
 * an optional ToUnicode map. It records each object's offset for the cross-reference table. Text
 * becomes WinAnsi bytes, and characters outside code page 1252 get spare codes that the map
 * explains. With a user password, strings and streams are RC4-encrypted per object under the
 * standard security handler, revision 2, while writeHtmlDocument uses Qt's own PDF writer instead.
 */
#include "assets/tools/PdfMaker.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <array>
#include <map>
#include <vector>

namespace pdfmaker {

namespace {

// The padding of the standard security handler.
constexpr unsigned char kPadding[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// RC4: the key schedule permutes 0..255 using the repeated key bytes, then each data byte is XORed
// with the next keystream byte. The output has the input's length, and a second pass with the same
// key restores the input.
QByteArray rc4(const QByteArray& key, const QByteArray& data) {
  std::array<unsigned char, 256> s;
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
    std::swap(s[i], s[j]);
  }
  QByteArray out(data.size(), Qt::Uninitialized);
  for (qsizetype n = 0, i = 0, j = 0; n < data.size(); ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    out[n] = char(static_cast<unsigned char>(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
  }
  return out;
}

QByteArray padded(const QString& password) {
  // Latin-1 bytes, cut to 32 and filled up to exactly 32 from the start of the padding; an empty
  // password gives the padding alone.
  QByteArray bytes = password.toLatin1().left(32);
  bytes.append(reinterpret_cast<const char*>(kPadding), 32 - bytes.size());
  return bytes;
}

QByteArray md5(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// Characters outside 1252 and the spare font codes that draw them (see mapOtherCharacters).
using SpareCodes = std::map<char32_t, char>;

// The 1252 byte of a character (what WinAnsi encoding draws), 0 when 1252 lacks it.
char winAnsiByte(char32_t u) {
  static const char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // ASCII and U+00A0..U+00FF are their own byte. Table index i stands for byte 0x80 + i, and its
  // zero entries never match.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return char(u);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u && u != 0) return char(0x80 + i);
  return 0;
}

// The bytes of a text in the font's codes, "?" for what neither 1252 nor a spare code draws.
QByteArray winAnsi(const QString& text, const SpareCodes& spare = {}) {
  QByteArray out;
  out.reserve(text.size());
  for (const char32_t u : text.toUcs4()) {
    const char byte = winAnsiByte(u);
    const auto mapped = spare.find(u);
    // NUL and 1252 characters give their byte, mapped characters their spare code, and anything
    // else '?'.
    out.append(u == 0 || byte ? byte : mapped != spare.end() ? mapped->second : '?');
  }
  return out;
}

// Spare codes for the characters of the pages that 1252 lacks: the control codes the page
// content never uses for text and the five codes 1252 leaves empty.
SpareCodes spareCodesFor(const QStringList& pages) {
  static const QByteArray kSpare =
      "\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17"
      "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x81\x8D\x8F\x90";
  SpareCodes spare;
  // Codes go out in order of first appearance across all pages, one per character. Once the spare
  // codes run out, later characters print as '?'. Newlines are skipped because pageContent splits
  // on them.
  for (const QString& page : pages)
    for (const char32_t u : page.toUcs4())
      if (u != 0 && u != u'\n' && !winAnsiByte(u) && !spare.count(u) &&
          qsizetype(spare.size()) < kSpare.size())
        spare.emplace(u, kSpare[qsizetype(spare.size())]);
  return spare;
}

// The ToUnicode map of the spare codes (the 1252 codes keep what the encoding names).
QByteArray toUnicodeMap(const SpareCodes& spare) {
  QByteArray map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n" +
      QByteArray::number(qulonglong(spare.size())) + " beginbfchar\n";
  for (const auto& [character, code] : spare) {
    QByteArray units;  // UTF-16, high byte first
    // A character above U+FFFF becomes two UTF-16 units, giving eight hex digits; U+0141 gives
    // <0141>.
    for (const QChar unit : QString::fromUcs4(&character, 1))
      units += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0');
    map += "<" + QByteArray(1, code).toHex() + "> <" + units + ">\n";
  }
  return map + "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

QByteArray pdfString(const QByteArray& bytes) {
  QByteArray out = "(";
  for (const char b : bytes) {
    // Escaping keeps the literal string balanced. A carriage return is written as \r because a raw
    // line end inside a string is read as a newline byte.
    if (b == '(' || b == ')' || b == '\\') out.append('\\');
    if (b == '\r') {
      out.append("\\r");
      continue;
    }
    out.append(b);
  }
  return out + ")";
}

QByteArray pageContent(const QString& text, const SpareCodes& spare) {
  // 10-point type with 12-point leading, and the first baseline at (50, 800). A demo page's 34
  // lines end at 800 − 33 × 12 = 404, while lines beyond the 67th fall below the page.
  QByteArray content = "BT /F1 10 Tf 12 TL 50 800 Td\n";
  const QStringList lines = text.split(u'\n');
  for (const QString& line : lines) content += pdfString(winAnsi(line, spare)) + " Tj T*\n";
  return content + "ET\n";
}

}  // namespace

QStringList pagesOfText(const QString& text, int linesPerPage) {
  const QStringList lines = text.split(u'\n');
  QStringList pages;
  // For example, "a\nb\nc" with 2 gives "a\nb" and "c".
  for (qsizetype i = 0; i < lines.size(); i += linesPerPage)
    pages.append(lines.mid(i, linesPerPage).join(u'\n'));
  if (pages.isEmpty()) pages.append(QString());
  return pages;
}

QByteArray textDocumentBytes(const TextDocument& document) {
  // An empty list becomes one blank page, so the page tree never has zero kids.
  const QStringList pages = document.pages.isEmpty() ? QStringList{QString()} : document.pages;
  const bool encrypted = !document.userPassword.isEmpty();
  // The ID goes into the trailer and, when encrypting, into the key, so both places must use these
  // same bytes.
  const QByteArray fileId = md5(document.title.toUtf8() + QByteArray::number(pages.size()) +
                                QByteArray::number(qHash(pages.join(u'\f'))));
  // Standard security handler, revision 2: owner password equal to the user password.
  QByteArray key, ownerEntry, userEntry;
  // Written low byte first into the key seed and as /P. Readers recompute the key from /P, so the
  // two must agree.
  constexpr int32_t kPermissions = -4;
  if (encrypted) {
    const QByteArray user = padded(document.userPassword);
    ownerEntry = rc4(md5(user).left(5), user);
    QByteArray seed = user + ownerEntry;
    for (int i = 0; i < 4; ++i) seed.append(char((uint32_t(kPermissions) >> (8 * i)) & 0xFF));
    seed += fileId;
    // A five-byte key. The U entry, the padding encrypted with it, is what lets a reader check a
    // password.
    key = md5(seed).left(5);
    userEntry = rc4(key, QByteArray(reinterpret_cast<const char*>(kPadding), 32));
  }
  auto objectKey = [&](int number) {
    QByteArray seed = key;
    seed.append(char(number & 0xFF)).append(char((number >> 8) & 0xFF));
    seed.append(char((number >> 16) & 0xFF)).append(char(0)).append(char(0));
    // The file key plus the three low bytes of the object number and two zero generation bytes,
    // hashed and cut to 5 + 5 = 10 bytes. Object 6 hashes key + 06 00 00 00 00.
    return md5(seed).left(10);
  };

  // Objects: 1 catalog, 2 page tree, 3 font, 4 info, 5 encryption, then page and content pairs.
  std::vector<QByteArray> objects(5);
  // Page p is object 6 + 2p and its content 7 + 2p: three pages give pages 6, 8, 10 and contents
  // 7, 9, 11.
  const int firstPage = 6;
  QByteArray kids;
  for (qsizetype p = 0; p < pages.size(); ++p)
    kids += QByteArray::number(firstPage + 2 * p) + " 0 R ";
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
  const SpareCodes spare = document.mapOtherCharacters ? spareCodesFor(pages) : SpareCodes();
  // The ToUnicode map, when there is one, follows the pages.
  const int mapNumber = firstPage + 2 * int(pages.size());
  objects[2] =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding" +
      (spare.empty() ? QByteArray() : " /ToUnicode " + QByteArray::number(mapNumber) + " 0 R") +
      " >>";
  QByteArray title = winAnsi(document.title);
  // A string is encrypted with the key of the object that holds it, here the info object 4.
  if (encrypted) title = rc4(objectKey(4), title);
  objects[3] = "<< /Title " + pdfString(title) + " /Producer (Varnik-PDF) >>";
  // The encryption dictionary is never encrypted. Without a password, the empty dictionary keeps
  // object 5's number, and the trailer does not refer to it.
  objects[4] = encrypted
                   ? "<< /Filter /Standard /V 1 /R 2 /O <" + ownerEntry.toHex() + "> /U <" +
                         userEntry.toHex() + "> /P " + QByteArray::number(kPermissions) + " >>"
                   : QByteArray("<< >>");
  for (qsizetype p = 0; p < pages.size(); ++p) {
    const int pageNumber = firstPage + 2 * int(p);
    QByteArray content = pageContent(pages[p], spare);
    if (encrypted) content = rc4(objectKey(pageNumber + 1), content);
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        QByteArray::number(pageNumber + 1) + " 0 R >>");
    // Length counts the stored bytes; RC4 keeps the length unchanged.
    objects.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                      content + "\nendstream");
  }
  if (!spare.empty()) {
    QByteArray map = toUnicodeMap(spare);
    if (encrypted) map = rc4(objectKey(mapNumber), map);
    objects.push_back("<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map +
                      "\nendstream");
  }

  QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<qsizetype> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Offsets are taken just before each object, and object numbers are index + 1.
    offsets.push_back(out.size());
    out += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = out.size();
  out +=
      "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
  for (const qsizetype offset : offsets)
    out += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
  out += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) +
         " /Root 1 0 R /Info 4 0 R /ID [<" + fileId.toHex() + "> <" + fileId.toHex() + ">]" +
         (encrypted ? QByteArray(" /Encrypt 5 0 R") : QByteArray()) + " >>\nstartxref\n" +
         QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
  return out;
}

// Ends inside the second object's dictionary, with no xref, trailer or %%EOF.
QByteArray damagedDocumentBytes() {
  return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Ty";
}

bool writeFile(const QString& hostPath, const QByteArray& bytes) {
  QFile file(hostPath);
  // An existing file is truncated, and missing folders are not created. The result is true only
  // when every byte was written.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeHtmlDocument(const QString& hostPath, const QString& html, const QString& title) {
  QPdfWriter writer(hostPath);
  writer.setTitle(title);
  writer.setCreator("Varnik-PDF");
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(150);
  writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  QTextDocument document;
  document.setDefaultFont(QFont("DejaVu Sans", 10));
  document.setHtml(html);
  document.print(&writer);
  // The result is true in every case.
  return true;
}

}  // namespace pdfmaker
