// Studying the elements one after another or at random, and the range selection and random
// pick that random study and the quiz share.
#pragma once

extern float StartNumber;
extern float RangeLow;   // 0: none chosen
extern float RangeHigh;  // 0: none chosen

void StudyMenu();  // returns to the main menu
void SequentialMenu();
void StartNumberScreen();
void SequentialStudy();
void RandomStudy();
// Asks for the lowest and highest atomic number; RangeHigh 0 when the learner leaves.
void SelectRange();
// An index drawn from RangeLow to RangeHigh, the generator seeded anew from the time of day.
float RandomPick();
