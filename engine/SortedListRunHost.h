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
  // The first indexed file is gone, so the run took the letter under which the database's
  // information file exists (empty when none): the database search names paths with it too.
  virtual void fallbackDriveLetterFound(const QString& letter) = 0;
  // The run starts: from here it counts as running, and its progress starts at 0 (the window
  // empties its labels and disables its controls for it).
  virtual void runStarts() = 0;
  // The run no longer counts as running (an abort, its end, an error; told again where a
  // later step sees the same abort). An abort seen after the last piece's lines leaves this
  // to the panel's timer.
  virtual void runEnds() = 0;
  // `done` of `total` documents: while they are counted, after each piece, and while they are
  // read, at the documents past the tenth.
  virtual void progressOf(int done, int total) = 0;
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
