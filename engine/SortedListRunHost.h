#pragma once
// What the sorted-list run asks of the search window: its panel's option, its controls and
// the shared run state. The search window implements it and hands it to the list builder.
#include <QString>

#include "engine/DatabaseFiles.h"

// The panel's three options: "Nur Wörter", "Nur Sätze (Phrasen)", "Wörter und Sätze".
enum class PhraseMode { WordsOnly, PhrasesOnly, WordsAndPhrases };

struct SortedListRunHost {
  virtual PhraseMode phraseMode() const = 0;
  virtual bool abortRequested() const = 0;
  virtual void setSortedListsRunning(bool running) = 0;
  virtual void setFallbackDriveLetter(const QString& letter) = 0;
  // Empties Label2 and Label8 and disables the search window's controls for the run.
  virtual void disableControlsForRun() = 0;
  virtual void setProgressMinimum(int value) = 0;
  virtual void setProgressMaximum(int value) = 0;
  virtual int progressMaximum() const = 0;
  virtual void setProgressPosition(int value) = 0;
  virtual void setSearchWindowCaption(const QString& caption) = 0;
  // Lets pending window messages through (abort button, timers, paint).
  virtual void processMessages() = 0;
  // The run lets messages through at most this often (milliseconds of work); 0 at every place
  // the run names.
  virtual int messageIntervalMs() const { return 5; }
  // Enables the kind's load button of the search window when it is disabled.
  virtual void enableLoadButtonIfDisabled(databasefiles::DocumentKind kind) = 0;
  virtual ~SortedListRunHost() = default;
};
