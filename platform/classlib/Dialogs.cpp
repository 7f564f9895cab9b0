/*
 * Routes every message dialog through showDialog, which has three ways to answer. An installed
 * DialogScript records the dialog and answers it. On the offscreen platform, with no script, it
 * warns and answers as an empty script would. Otherwise the presenter given to
 * setMessageBoxPresenter opens a box. Scripts form a stack linked through State::previous, and
 * activeScript points at the newest. Constructing a DialogScript pushes it; destroying it pops it
 * or unlinks it. MessageDlg, ShowMessage and MessageBoxW only build a ShownDialog, and
 * scriptedColorDialog answers colour dialogs from the same active script.
 */
#include "platform/classlib/Dialogs.h"

#include <QGuiApplication>
#include <QQueue>

#include "platform/classlib/ClassLib.h"

namespace platform {

// The script's data lives behind a pointer so the header need not show it. compute, when set,
// overrides answers and defaultAnswer.
struct DialogScript::State {
  QQueue<int> answers;
  int defaultAnswer = -1;  // -1: OK or Yes, whichever the dialog offers
  std::function<int(const ShownDialog&)> compute;
  QList<ShownDialog> shown;
  QQueue<std::optional<TColor>> colorAnswers;
  QList<TColor> colorDialogs;
  State* previous = nullptr;
};

namespace {

// The script that answers dialogs now; scripts nest (the newest answers).
DialogScript::State* activeScript = nullptr;

// Opens the box when no script answers; set by the window layer (platform/MessageBoxes).
MessageBoxPresenter messageBoxPresenter;

}  // namespace

void setMessageBoxPresenter(MessageBoxPresenter presenter) {
  messageBoxPresenter = std::move(presenter);
}

int resultOf(DialogButton button) {
  switch (button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
  }
  return mrNone;
}

namespace {

// Precedence: the onShow callback, then the next queued answer, then a set default, then OK, then
// Yes, then the first offered button in kDialogButtonOrder. For example, mbRetry | mbCancel gives
// mrCancel, since Cancel comes before Retry. With no button bits at all it gives mrOk.
int scriptedAnswer(DialogScript::State& script, const ShownDialog& dialog) {
  if (script.compute) return script.compute(dialog);
  if (!script.answers.isEmpty()) return script.answers.dequeue();
  if (script.defaultAnswer >= 0) return script.defaultAnswer;
  if (dialog.buttons & mbOK) return mrOk;
  if (dialog.buttons & mbYes) return mrYes;
  for (DialogButton button : kDialogButtonOrder)
    if (dialog.buttons & button) return resultOf(button);
  return mrOk;
}

}  // namespace

QString buttonText(DialogButton button) {
  switch (button) {
    case mbYes:
      return QStringLiteral("&Ja");
    case mbNo:
      return QStringLiteral("&Nein");
    case mbOK:
      return QStringLiteral("OK");
    case mbCancel:
      return QStringLiteral("Abbrechen");
    case mbAbort:
      return QStringLiteral("&Abbrechen");
    case mbRetry:
      return QStringLiteral("&Wiederholen");
    case mbIgnore:
      return QStringLiteral("&Ignorieren");
  }
  return {};
}

QString kindCaption(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return QStringLiteral("Warnung");
    case DialogKind::Error:
      return QStringLiteral("Fehler");
    case DialogKind::Information:
      return QStringLiteral("Information");
    case DialogKind::Confirmation:
      return QStringLiteral("Bestätigen");
    case DialogKind::Custom:
      return applicationTitle();
  }
  return applicationTitle();
}

// The dialog is appended to shown before it is answered, so an onShow callback already finds it in
// the script's shown().
int showDialog(const ShownDialog& dialog, QWidget* owner) {
  if (activeScript) {
    activeScript->shown.append(dialog);
    return scriptedAnswer(*activeScript, dialog);
  }
  // Nobody can answer a box on the offscreen platform (tests): say so and answer as an empty
  // script would, instead of waiting for ever.
  if (QGuiApplication::platformName() == u"offscreen") {
    qWarning("Dialog without a DialogScript: %s: %s", qUtf8Printable(dialog.caption),
             qUtf8Printable(dialog.text));
    DialogScript::State empty;
    return scriptedAnswer(empty, dialog);
  }
  // Without an installed presenter, an unscripted dialog on a real platform is cancelled.
  return messageBoxPresenter ? messageBoxPresenter(dialog, owner) : mrCancel;
}

// With a script active this returns true even when no colour is queued; answer then stays empty,
// and the dialog counts as cancelled.
bool scriptedColorDialog(TColor initial, std::optional<TColor>& answer) {
  answer.reset();
  if (!activeScript) {
    if (QGuiApplication::platformName() != u"offscreen") return false;
    // Nobody can pick a colour offscreen: the dialog counts as cancelled.
    qWarning("Colour dialog without a DialogScript");
    return true;
  }
  activeScript->colorDialogs.append(initial);
  if (!activeScript->colorAnswers.isEmpty()) answer = activeScript->colorAnswers.dequeue();
  return true;
}

int MessageDlg(const QString& text, DialogKind kind, unsigned buttons) {
  return showDialog(ShownDialog{kindCaption(kind), text, kind, buttons});
}

void ShowMessage(const QString& text) {
  showDialog(ShownDialog{applicationTitle(), text, DialogKind::Custom, mbOK});
}

// The low nibble of flags picks the buttons and the next nibble picks the kind. For example, 0x24
// (MB_YESNO | MB_ICONQUESTION) gives mbYes | mbNo with DialogKind::Confirmation. A low nibble not
// listed keeps the single OK button.
int MessageBoxW(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
  unsigned buttons = mbOK;
  switch (flags & 0xF) {
    case MB_OKCANCEL:
      buttons = mbOK | mbCancel;
      break;
    case 0x2:  // MB_ABORTRETRYIGNORE
      buttons = mbAbort | mbRetry | mbIgnore;
      break;
    case MB_YESNOCANCEL:
      buttons = mbYes | mbNo | mbCancel;
      break;
    case MB_YESNO:
      buttons = mbYes | mbNo;
      break;
    case 0x5:  // MB_RETRYCANCEL
      buttons = mbRetry | mbCancel;
      break;
    default:
      break;
  }
  DialogKind kind = DialogKind::Custom;
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      kind = DialogKind::Error;
      break;
    case MB_ICONQUESTION:
      kind = DialogKind::Confirmation;
      break;
    case MB_ICONWARNING:
      kind = DialogKind::Warning;
      break;
    case MB_ICONINFORMATION:
      kind = DialogKind::Information;
      break;
    default:
      break;
  }
  return showDialog(ShownDialog{caption, text, kind, buttons}, owner);
}

// The new script becomes the one that answers, remembering the one it shadows.
DialogScript::DialogScript() : state_(new State) {
  state_->previous = activeScript;
  activeScript = state_;
}

DialogScript::~DialogScript() {
  if (activeScript == state_) {
    activeScript = state_->previous;
  } else {
    // Destroyed out of order: unlink it wherever it sits.
    for (State* s = activeScript; s; s = s->previous)
      if (s->previous == state_) s->previous = state_->previous;
  }
  // The state is freed only after nothing in the chain points at it.
  delete state_;
}

// Queued answers are used up one per dialog, and only while no onShow callback is set.
void DialogScript::answer(int modalResult) {
  state_->answers.enqueue(modalResult);
}
void DialogScript::setDefaultAnswer(int modalResult) {
  state_->defaultAnswer = modalResult;
}
// A callback replaces the queue and the default for every later dialog of this script.
void DialogScript::onShow(std::function<int(const ShownDialog&)> compute) {
  state_->compute = std::move(compute);
}
void DialogScript::answerColor(std::optional<TColor> color) {
  state_->colorAnswers.enqueue(color);
}
const QList<TColor>& DialogScript::colorDialogs() const {
  return state_->colorDialogs;
}
const QList<ShownDialog>& DialogScript::shown() const {
  return state_->shown;
}

QStringList DialogScript::texts() const {
  QStringList result;
  for (const ShownDialog& d : state_->shown) result.append(d.text);
  return result;
}

// defaultAnswer and the onShow callback stay as they were; only the records and the queues are
// emptied.
void DialogScript::clear() {
  state_->shown.clear();
  state_->answers.clear();
  state_->colorAnswers.clear();
  state_->colorDialogs.clear();
}

}  // namespace platform
