/*
 * Runs the quiz turns and keeps their score. RunQuizKind asks for a range, then repeats a cycle:
 * NextQuestion picks the element, PlayTurn puts two questions about it, ShowElement displays it
 * and ShowQuizScore asks whether to go on. NextQuestion has to come first, because it sets
 * g_current and g_given, which the turn, the judging and the recording read. The two counters grow
 * over the turns until the quiz menu is drawn again.
 */
#include "korvane/quiz.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "korvane/element_screen.h"
#include "korvane/element_table.h"
#include "korvane/exit.h"
#include "korvane/find.h"
#include "korvane/menu_loop.h"
#include "korvane/quiz_score.h"
#include "korvane/screen_frame.h"
#include "korvane/study.h"
#include "record/element_names.h"

using namespace console;

// Both count questions, not turns, so one turn adds two to QuestionsAsked and up to two to
// CorrectAnswers.
float QuestionsAsked = 0;
float CorrectAnswers = 0;

void WrongAnswerBuzz() {
  for (int i = 0; i < 5; ++i) {
    Beep(40, 1);
    Beep(50, 1);
    Beep(40, 1);
    Beep(50, 1);
  }
}

namespace {

using Asked = record::Kind;

// A position as RandomPick and IndexOfNumber give it; it goes through TableIndex before it is used
// on the table columns.
float g_current = 0;          // the element being asked about
Asked g_given = Asked::Name;  // what the turn gives

// The answer comes in by value because the name case rewrites its letters; the caller's copy stays
// as typed and is what gets recorded.
bool Judge(Asked asked, std::string answer) {
  const int i = TableIndex(g_current);
  switch (asked) {
    case Asked::Number:
      return float(ReadNumber(answer)) == ElementTable.AtomicNumber[size_t(i)];
    case Asked::Symbol:
      // Capitals count here: "he" is wrong for "He". Names are more lenient, as their case is
      // normalised first.
      return answer == ElementTable.Symbol[size_t(i)];
    case Asked::Name:
      // An empty name is simply wrong, and it must not reach NormaliseName.
      if (answer.empty()) return false;
      NormaliseName(answer);
      return record::SameElementName(answer, ElementTable.Name[size_t(i)]);
  }
  return false;
}

// Puts one question: the prompt, the answer read at the cursor, the judgement shown.
template <typename Correction>
void Question(Asked asked, int result_row, Correction show_correction) {
  // Counted before the answer is read, so pressing Enter on an empty line also counts as a
  // question.
  QuestionsAsked = QuestionsAsked + 1;
  const std::string answer = InputText();
  const bool right = Judge(asked, answer);
  record::Answer(RecordedElement(g_current), g_given, asked, answer, right);
  if (right) {
    Locate(result_row, 35);
    Print("CORRECT!!!");
    LowBuzz();
    CorrectAnswers = CorrectAnswers + 1;
  } else {
    // Each question brings its own correction, since the right datum and its place on the screen
    // differ from one to the next.
    show_correction();
    WrongAnswerBuzz();
  }
}

void Centred(int row, const std::string& text) {
  LocateCentred(row, text);
  Print(text);
}

void GivenNameTurn(int i) {
  const ElementColumns& t = ElementTable;
  Locate(8, 32);
  Print("Element name is:");
  Centred(10, t.Name[size_t(i)]);
  Locate(14, 26);
  Print("What is the atomic number:");
  // Capturing by reference works because Question calls the correction before it returns and does
  // not keep it.
  Question(Asked::Number, 16, [&] {
    Locate(16, 23);
    Print("The correct atomic number is:");
    PrintNumber(t.AtomicNumber[size_t(i)]);
  });
  Locate(18, 26);
  Print("What is the atomic symbol:");
  Question(Asked::Symbol, 20, [&] {
    Locate(20, 24);
    Print("The correct atomic symbol is:" + t.Symbol[size_t(i)]);
  });
}

void GivenNumberTurn(int i) {
  const ElementColumns& t = ElementTable;
  Locate(8, 31);
  Print("Element number is:");
  Locate(9, 37);
  PrintNumber(t.AtomicNumber[size_t(i)]);
  Print(" ");
  Locate(11, 27);
  Print("What is the Element name?:");
  Locate(12, 34);
  Print(" ");
  Question(Asked::Name, 14, [&] { Centred(14, "The Correct name is: " + t.Name[size_t(i)]); });
  Locate(16, 27);
  Print("What is the atomic symbol:");
  Locate(17, 35);
  Print(" ");
  Question(Asked::Symbol, 19,
           [&] { Centred(19, "The correct atomic symbol is: " + t.Symbol[size_t(i)]); });
}

void GivenSymbolTurn(int i) {
  const ElementColumns& t = ElementTable;
  Locate(8, 30);
  Print("The atomic symbol is:");
  Locate(9, 39);
  Print(t.Symbol[size_t(i)] + " ");
  Locate(11, 30);
  Print("The element name is:");
  Locate(12, 38);
  Question(Asked::Name, 14, [&] { Centred(14, "The Correct name is: " + t.Name[size_t(i)]); });
  Locate(16, 27);
  Print("What is the atomic number:");
  Locate(17, 38);
  Question(Asked::Number, 19, [&] {
    Locate(19, 24);
    Print("The correct atomic number is: ");
    PrintNumber(t.AtomicNumber[size_t(i)]);
  });
}

void PlayTurn(QuizKind kind) {
  const int i = TableIndex(g_current);
  ClearView();
  ScreenHeader();
  MenuChirp();
  Locate(3, 34);
  Print("Element Quiz");
  switch (kind) {
    case QuizKind::GivenName:
      GivenNameTurn(i);
      break;
    case QuizKind::GivenNumber:
      GivenNumberTurn(i);
      break;
    case QuizKind::GivenSymbol:
      GivenSymbolTurn(i);
      break;
  }
  // Holds the judgements on the screen until a key comes; RunQuizKind replaces them with the
  // element's own screen next.
  PressAnyKey();
}

// The element of the next turn: by the review schedule where the learner asked for review
// (TESSIVAR_QUIZ=review), else at random as always.
float NextQuestion(QuizKind kind) {
  g_given = kind == QuizKind::GivenName     ? Asked::Name
            : kind == QuizKind::GivenNumber ? Asked::Number
                                            : Asked::Symbol;
  // RangeLow and RangeHigh are positions, while ReviewPick works on atomic numbers, so the ends
  // are converted here and the pick is converted back by IndexOfNumber. The min and max cover a
  // table that is not in ascending order: ends holding 12 and 5 are passed as 5 and 12.
  const int low = int(ElementTable.AtomicNumber[size_t(TableIndex(RangeLow))]);
  const int high = int(ElementTable.AtomicNumber[size_t(TableIndex(RangeHigh))]);
  const float review =
      IndexOfNumber(record::ReviewPick(std::min(low, high), std::max(low, high), g_given));
  // The pick counts only if its position lies inside the chosen range; anything else falls back to
  // a random element. In a table out of order, an atomic number between the two ends can still sit
  // at a position outside them.
  return review >= RangeLow && review <= RangeHigh ? review : RandomPick();
}

void RunQuizKind(QuizKind kind) {
  SelectRange();
  // A zero at either end means that the learner left the range questions, so there is nothing to
  // ask about.
  if (RangeLow == 0 || RangeHigh == 0) return;
  for (;;) {
    g_current = NextQuestion(kind);
    PlayTurn(kind);
    ShowElement(g_current);
    const std::string key = ShowQuizScore(CorrectAnswers, QuestionsAsked);
    // Y and y fall through to the next turn, with the range and the running score kept.
    if (key == "N" || key == "n") return;
  }
}

void DrawQuizMenu() {
  MenuChirp();
  // RunMenu draws the menu again after each action, so every quiz started from it begins at zero.
  CorrectAnswers = 0;
  QuestionsAsked = 0;
  ClearView();
  BottomPrompts();
  ScreenHeader();
  Locate(3, 31);
  Print("Element Quiz Menu");
  Locate(6, 33);
  Print("Quiz Data by: ");
  WriteDataChoices();
}

}  // namespace

void RunQuizMenu() {
  RunMenu(DrawQuizMenu, "4",
          {{"1", [] { RunQuizKind(QuizKind::GivenName); }},
           {"2", [] { RunQuizKind(QuizKind::GivenNumber); }},
           {"3", [] { RunQuizKind(QuizKind::GivenSymbol); }}});
}
