// The element table: sixteen parallel columns filled once at start-up from the element data
// file, and the copy and cipher of that file.
#pragma once

#include <array>
#include <string>

#include "record/learner_record.h"

constexpr int TableCapacity = 135;

struct ElementColumns {
  std::array<std::string, TableCapacity + 1> Subtitle, BoilingPoint, MeltingPoint, Density, Valence,
      AtomicWeight, Symbol;
  std::array<float, TableCapacity + 1> AtomicNumber{};
  std::array<std::string, TableCapacity + 1> Name, ShellK, ShellL, ShellM, ShellN, ShellO, ShellP,
      ShellQ;
};

extern ElementColumns ElementTable;
extern float NextIndex;     // the index the next record read takes
extern float ElementCount;  // records loaded, NextIndex - 1

// The shipped file, enciphered, and the plain working copy made from it at every start.
inline constexpr char kProtectedCopy[] = "Table1bk.chm";
inline constexpr char kWorkingCopy[] = "Table1.chm";
inline constexpr char kWorkingCopyExitName[] = "table1.chm";  // as the exit path names it

// The error codes of the last CopyFile and CipherFile (0 when they went through).
extern int CopyFileError;
extern int CipherFileError;

// The table index of a float index (rounded to nearest, halves to even); an index outside
// the columns raises "Subscript out of range".
int TableIndex(float index);
// The element at record `index` (1 to ElementCount), as the learner's record keeps it.
record::Element RecordedElement(float index);
// The record holding atomic number `number`, or 0.
float IndexOfNumber(int number);

void CreateElementTable();
void LoadElementTable();
void CopyFile(const std::string& source, const std::string& destination);
void CipherFile(const std::string& name, const std::string& key);
// The records of a plain element file, read from the working copy on channel 1 into the
// table from index 1 (at most TableCapacity of them).
void ReadElementRecords();
