#pragma once
// The rules that run on every change of the search field: leading blanks go, a phrase is
// noted, a text "#X:\..." is taken as a file name the user may open, remnants of pasted tags
// are cut off, and the search buttons follow whether any text is left. The window supplies
// the field and the boxes through SearchFieldHost; the rules need no widget.
#include <QString>

namespace searchfield {

// What the rules read and change. setFieldText changes the field; when the text differs the
// host runs the rules again for it (the field's change event) before it returns.
struct SearchFieldHost {
  virtual QString fieldText() const = 0;
  virtual void setFieldText(const QString& text) = 0;
  // Ticks PhraseCheckBox (true) or OderCheckBox (false); the other box follows.
  virtual void setPhrase(bool phrase) = 0;
  virtual void setSearchTextFileOpened(bool opened) = 0;
  virtual bool fileExists(const QString& path) const = 0;
  virtual QString findFileOnOtherDrive(const QString& path) const = 0;
  // The "Info" box (information icon, OK).
  virtual void showInfo(const QString& text) = 0;
  // The confirmation (question icon, Yes and No); true for Yes.
  virtual bool confirm(const QString& text) = 0;
  // The shell opens the file with its program.
  virtual void openFile(const QString& path) = 0;
  // "Abbrechen": closes the shown window with the modal result 2.
  virtual void cancelWindow() = 0;
  // TntLabel1's caption.
  virtual void setEchoCaption(const QString& caption) = 0;
  // The search buttons and the internet-search controls on (with the green font) or off.
  virtual void setSearchTextPresent(bool present) = 0;
  virtual ~SearchFieldHost() = default;
};

// The texts of the boxes.
QString noExtensionMessage(const QString& path);
QString notFoundMessage(const QString& path);
QString openFileQuestion();
// Whether the path has an extension: a "." after its last "\" or ":".
bool hasFileExtension(const QString& path);
// "#", one character, ":\" and more: the text names a file.
bool namesFile(const QString& trimmedText);

// Runs the change rules: the window calls changed() from the field's change event. A change
// made inside a run runs the rules again at once, nested, and the outer run then continues
// with the field as it is. Pasted text built to nest without end is bounded: after
// kMaxNestedRuns runs within one change, a further change is not run nested but the
// outermost run repeats the rules until the field stays as it is.
class SearchFieldRules {
 public:
  static constexpr int kMaxNestedRuns = 64;
  void changed(SearchFieldHost& host);
  bool running() const { return depth_ > 0; }

 private:
  void runOnce(SearchFieldHost& host);
  void checkFileName(SearchFieldHost& host, const QString& text);
  void setField(SearchFieldHost& host, const QString& text);

  int depth_ = 0;
  int runs_ = 0;
  bool rerunPending_ = false;
  // The "#" text whose file was looked up in this change: an outer run does not ask again.
  QString fileCheckedText_;
  // The user opened the named file in this change: the flag stays set to its end.
  bool fileOpened_ = false;
};

}  // namespace searchfield
