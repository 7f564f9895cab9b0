#include "tests/support/TestPdf.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/CodePage.h"

namespace testing_support {

namespace {

QByteArray pdfString(const QString& text) {
  QByteArray out = "(";
  for (char c : platform::wideToAnsi(text)) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

}  // namespace

bool writeTestPdf(const QString& hostPath, const QStringList& lines) {
  QByteArray content = "BT /F1 12 Tf 72 770 Td 16 TL\n";
  for (const QString& line : lines) content += pdfString(line) + " Tj T*\n";
  content += "ET\n";
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets.append(pdf.size());
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets)
    pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  QFile file(hostPath);
  return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

QByteArray pdfText(const QString& hostPath) {
  QTemporaryDir dir;
  QProcess pdftotext;
  pdftotext.start("pdftotext", {"-layout", "-enc", "UTF-8", hostPath, dir.path() + "/out.txt"});
  if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) return {};
  QFile out(dir.path() + "/out.txt");
  return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

}  // namespace testing_support
