#include "engine/PhraseWordSplitter.h"

#include "platform/text/CodePage.h"

namespace {

const QString kLongDashes = QStringLiteral("\u2013\u2013\u2013\u2013");
const QString kDashColumns = QStringLiteral(" --            --          --");

bool isDelimiter(QChar c, QStringView delimiters) {
  return delimiters.contains(c);
}

// Calls `run` for every maximal run of characters that are not delimiters, in order: the
// pieces WordCountOf and ExtractWordOf count, found in one walk.
template <typename IsDelimiter, typename Run>
void forEachRun(QStringView text, IsDelimiter isDelim, Run run) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && isDelim(text[i])) ++i;
    if (i >= n) break;
    const qsizetype start = i;
    while (i < n && !isDelim(text[i])) ++i;
    run(text.sliced(start, i - start));
  }
}

}  // namespace

int WordCountOf(QStringView text, QStringView delimiters) {
  int count = 0;
  forEachRun(
      text, [delimiters](QChar c) { return isDelimiter(c, delimiters); },
      [&count](QStringView) { ++count; });
  return count;
}

QString ExtractWordOf(int n, QStringView text, QStringView delimiters) {
  int count = 0;
  QString word;
  forEachRun(
      text, [delimiters](QChar c) { return isDelimiter(c, delimiters); },
      [&](QStringView run) {
        if (++count == n) word = run.toString();
      });
  return word;
}

PhraseWordSplitter::PhraseWordSplitter(PhraseBucketSet& buckets, PhraseMode mode,
                                       const QString& driveLetter,
                                       std::function<void()> processMessages)
    : buckets_(buckets),
      mode_(mode),
      markerStart_("#" + driveLetter + ":\\"),
      processMessages_(std::move(processMessages)) {}

bool PhraseWordSplitter::dropsLine(QStringView line, bool dropQuestionMarks) const {
  if (line.startsWith(markerStart_)) return true;
  // Most lines hold none of the filter characters; only those that do are searched.
  bool equals = false, dashes = false, underscores = false, stars = false, questions = false;
  for (const QChar c : line) {
    switch (c.unicode()) {
      case '=':
        equals = true;
        break;
      case '-':
        dashes = true;
        break;
      case '_':
        underscores = true;
        break;
      case '*':
        stars = true;
        break;
      case '?':
        questions = true;
        break;
      default:
        break;
    }
  }
  return (equals && line.contains(QLatin1String("=========="))) ||
         (dashes && line.contains(QLatin1String("----"))) ||
         (underscores && line.contains(QLatin1String("____"))) ||
         (stars && line.contains(QLatin1String("****"))) ||
         (dropQuestionMarks && questions && line.contains(QLatin1String("??")));
}

void PhraseWordSplitter::file(QStringView text) {
  buckets_.Bucket(PhraseBucketNumberOf(text[0])).Add(text);
}

void PhraseWordSplitter::phraseSteps(QStringView line) {
  if (dropsLine(line, false)) return;
  processMessages_();
  forEachRun(
      line, [](QChar c) { return c == u',' || c == u'.'; },
      [this](QStringView run) {
        processMessages_();
        QStringView piece = platform::wideTrimmedView(run);
        if (!piece.contains(u' ') || piece.contains(QLatin1String("---")) ||
            piece.contains(kLongDashes) || piece.contains(kDashColumns))
          return;
        // Two apostrophes in a row: the first character goes, at most twice.
        for (int round = 0; round < 2 && piece.contains(QLatin1String("''")); ++round)
          piece = platform::wideTrimmedView(piece.sliced(1));
        if (piece.size() >= 4) file(piece);
      });
}

void PhraseWordSplitter::wordSteps(QStringView line) {
  if (dropsLine(line, mode_ == PhraseMode::WordsOnly)) return;
  processMessages_();
  words_.clear();
  forEachRun(
      line, [](QChar c) { return c == u' ' || c == u',' || c == u';' || c == u':'; },
      [this](QStringView run) {
        const QStringView word = platform::wideTrimmedView(run);
        if (word.size() > 100 && !word.contains(u'<')) return;
        processMessages_();
        if (word.size() >= 3) words_.push_back(word);
      });
  // The words of a line are filed in their order; the lookups of the whole line are asked
  // into the cache first, so that their memory is read side by side instead of one by one.
  for (int stage = 0; stage < 2; ++stage)
    for (const QStringView word : words_)
      buckets_.Bucket(PhraseBucketNumberOf(word[0])).Prefetch(word, stage);
  for (const QStringView word : words_) {
    file(word);
    processMessages_();
  }
}

void PhraseWordSplitter::AddPhrasesAndWords(QStringView line) {
  if (mode_ == PhraseMode::PhrasesOnly) {
    phraseSteps(line);
    return;
  }
  // The word steps see tabs as blanks, and so do the phrase steps that follow them.
  if (line.contains(u'\t')) {
    tabsReplaced_ = line.toString();
    tabsReplaced_.replace(u'\t', u' ');
    line = tabsReplaced_;
  }
  wordSteps(line);
  if (mode_ == PhraseMode::WordsAndPhrases) phraseSteps(line);
}
