#pragma once
// The main program's answers to what the conversion reports: the message and the boxes of a
// document left without text, and the end of the program when a quit arrives while pdftotext
// runs.
#include <QString>

#include "engine/PdfConversion.h"

namespace conversionreports {

// The plain message when the program folder has no pdftotext.
QString pdftotextMissingText();

// The box of a failed pdftotext run: its text and its caption.
struct FailureBox {
  QString text;
  QString caption;
};
FailureBox failureBox(pdfconversion::PdftotextFailure failure);

// The conversion's reports shown as the program shows them (the plain message under the
// application title; the box with OK only and no icon), and a quit that ends the process at
// once with its code. The main window's host builds on it.
class ShownConversionReports : public pdfconversion::ConversionHost {
 public:
  void pdftotextMissing() override;
  void pdftotextFailed(pdfconversion::PdftotextFailure failure) override;
  void endProgram(int exitCode) override;
};

}  // namespace conversionreports
