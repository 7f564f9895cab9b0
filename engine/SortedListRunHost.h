#pragma once
// What the sorted-list run tells the search window and asks of it: its panel's option, the
// run's start, progress and end, and the shared run state. The search window implements it and
// hands it to the list builder.
#include <QString>

#include "engine/DatabaseFiles.h"

// The panel's three options: "Nur Wörter", "Nur Sätze (Phrasen)", "Wörter und Sätze".
enum class PhraseMode { WordsOnly, PhrasesOnly, WordsAndPhrases };

struct SortedListRunHost {
  virtual PhraseMode phraseMode() const = 0;
  virtual bool abortRequested() const = 0;
  virtual void setSortedListsRunning(bool running) = 0;
  virtual void setFallbackDriveLetter(const QString& letter) = 0;
  // The run starts (the window empties its labels and disables its controls for it).
  virtual void runStarts() = 0;
  virtual void setProgressMinimum(int value) = 0;
  virtual void setProgressMaximum(int value) = 0;
  virtual int progressMaximum() const = 0;
  virtual void setProgressPosition(int value) = 0;
  // The document being read (the search window shows it as its caption).
  virtual void showProgress(const QString& text) = 0;
  // Lets pending window messages through (abort button, timers, paint).
  virtual void processMessages() = 0;
  // The run lets messages through at most this often (milliseconds of work); 0 at every place
  // the run names.
  virtual int messageIntervalMs() const { return 5; }
  // After the list is written: the kind's document file holds text (the window lets it be
  // loaded).
  virtual void documentKindFound(databasefiles::DocumentKind kind) = 0;
  virtual ~SortedListRunHost() = default;
};
