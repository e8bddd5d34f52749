// The quiz: one datum of a randomly chosen element given, the two others asked for.
#pragma once

enum class QuizKind { GivenName, GivenNumber, GivenSymbol };

extern float QuestionsAsked;
extern float CorrectAnswers;

void RunQuizMenu();      // returns to the main menu
void WrongAnswerBuzz();  // the twenty low tones of a wrong answer
