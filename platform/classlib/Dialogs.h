#pragma once
// Message dialogs and boxes of the class library and of Windows. Every one of them goes
// through showDialog(), which tests answer with a script, so no test waits for a person.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/classlib/ClassLib.h"

class QWidget;

namespace platform {

// Modal results of the class library, equal to the Windows IDOK ... IDNO.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
              mrNo = 7;

enum class DialogKind { Warning, Error, Information, Confirmation, Custom };
enum DialogButton : unsigned {
  mbYes = 1,
  mbNo = 2,
  mbOK = 4,
  mbCancel = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64
};

// MessageBox flags (the ones the system uses).
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                   MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONINFORMATION = 0x40;

struct ShownDialog {
  QString caption;  // the box's caption ("Varnik-PDF", "Viewer", "error", ...)
  QString text;
  DialogKind kind = DialogKind::Information;
  unsigned buttons = mbOK;  // DialogButton bits
};

// The buttons in the class library's order (the order of the box and of a script's default).
constexpr DialogButton kDialogButtonOrder[] = {mbYes,   mbNo,    mbOK,    mbCancel,
                                               mbAbort, mbRetry, mbIgnore};
// The modal result a button gives.
int resultOf(DialogButton button);

// Opens a real box when no script answers (installed by the window layer, see MessageBoxes.h);
// without one an unscripted dialog gives mrCancel.
using MessageBoxPresenter = std::function<int(const ShownDialog&, QWidget* owner)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);

// The one place every dialog passes; returns the modal result.
int showDialog(const ShownDialog& dialog, QWidget* owner = nullptr);

// MessageDlg of the class library (caption: the kind's standard caption, as the class library).
int MessageDlg(const QString& text, DialogKind kind, unsigned buttons);
// ShowMessage: caption is the application title.
void ShowMessage(const QString& text);
// Windows MessageBox / Application.MessageBox.
int MessageBoxW(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

// The standard texts of the buttons ("&Ja", "&Nein", "OK", "Abbrechen" ...) and captions.
QString buttonText(DialogButton button);
QString kindCaption(DialogKind kind);

// The colour dialog's answer from an installed script: false when no script is installed (the
// window layer then opens the real dialog); otherwise true, with the chosen colour in answer or
// nullopt when the script cancels. The initial colour is recorded.
bool scriptedColorDialog(TColor initial, std::optional<TColor>& answer);

// Test hook: while installed, no window opens; every dialog is recorded and answered by the
// next scripted answer (mrOk / mrYes when the script is empty, or the script's default).
class DialogScript {
 public:
  DialogScript();  // installs itself; uninstalls on destruction
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;
  void answer(int modalResult);                         // queue one answer
  void setDefaultAnswer(int modalResult);               // when the queue is empty
  void onShow(std::function<int(const ShownDialog&)>);  // compute answers instead
  // Colour dialogs: each takes the next queued answer (a colour, or nullopt to cancel); with
  // none queued the dialog is cancelled. colorDialogs() lists the colour each one started with.
  void answerColor(std::optional<TColor> color);
  const QList<TColor>& colorDialogs() const;
  const QList<ShownDialog>& shown() const;
  QStringList texts() const;
  void clear();

 public:
  struct State;  // defined in Dialogs.cpp

 private:
  State* state_;
};

}  // namespace platform
