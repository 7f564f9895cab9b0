/*
 * The out-of-line parts of a find step: the default message pump, the first step's opening of the
 * document, and the failure that an exception becomes.
 */
#include "engine/FindStep.h"

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/MessagePump.h"

void FindStepHost::processMessages() {
  platform::ProcessMessagesNowAndThen();
}

bool openForFindStep(FindStepHost& host, TKvStreamSearch& search,
                     const FindStepDocument& document) {
  try {
    search.SetFileName(document.path);
  } catch (const std::exception&) {
    host.findStepFailed({FindStepFailure::Reason::DocumentNotOpened, document.path, QString()});
    return false;
  }
  document.lines.attach(search.Reader(), document.unitBytes);
  return true;
}

FindStepFailure searchFailure(const std::exception& error) {
  // A VclError keeps its own message; any other exception gives what() decoded as local 8-bit
  // text.
  const auto* vcl = dynamic_cast<const platform::VclError*>(&error);
  return {FindStepFailure::Reason::SearchFailed, QString(),
          vcl ? vcl->message() : QString::fromLocal8Bit(error.what())};
}
