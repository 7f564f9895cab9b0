/*
 * Maps each pdftotext outcome to the texts the program shows, and shows them through the
 * platform's message calls. failureBox picks a text and caption for each failure kind, and
 * ShownConversionReports passes them to a plain message or to an OK-only box. endProgram ends the
 * process directly.
 */
#include "main/ConversionReports.h"

#include <cstdio>
#include <cstdlib>

#include "platform/classlib/Dialogs.h"

namespace conversionreports {

using pdfconversion::PdftotextFailure;

QString pdftotextMissingText() {
  return QStringLiteral("PDFtoText.exe ist nicht vorhanden!");
}

FailureBox failureBox(PdftotextFailure failure) {
  switch (failure) {
    case PdftotextFailure::PdfNotOpened:
      return {QStringLiteral(" Error opening a PDF file."),
              QStringLiteral(" Error opening a PDF file.")};
    case PdftotextFailure::OutputNotOpened:
      return {QStringLiteral("Error opening an output file."),
              QStringLiteral(" Error opening an output file.")};
    case PdftotextFailure::PdfPermissions:
      return {QStringLiteral("Error related to PDF permissions."),
              QStringLiteral(" Error related to PDF permissions.")};
    case PdftotextFailure::Other:
      break;
  }
  // PdftotextFailure::Other breaks out of the switch to reach this return, as would any value
  // outside the four cases, so the function returns a box for every input.
  return {QStringLiteral(" Other error."), QStringLiteral("Other error.")};
}

void ShownConversionReports::pdftotextMissing() {
  platform::ShowMessage(pdftotextMissingText());
}

void ShownConversionReports::pdftotextFailed(PdftotextFailure failure) {
  const FailureBox box = failureBox(failure);
  platform::MessageBoxW(nullptr, box.text, box.caption, platform::MB_OK);
}

// At once, without unwinding: the streams written so far are flushed, nothing else runs.
void ShownConversionReports::endProgram(int exitCode) {
  // std::_Exit runs no atexit handlers or static destructors and does not flush streams itself, so
  // fflush(nullptr) first flushes every open output stream.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

}  // namespace conversionreports
