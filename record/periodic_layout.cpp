#include "record/periodic_layout.h"

bool TablePosition(int z, int& row, int& col) {
  struct Span {
    int first, last, row, col;
  };
  static const Span kSpans[] = {{1, 1, 0, 0},    {2, 2, 0, 17},   {3, 4, 1, 0},   {5, 10, 1, 12},
                                {11, 12, 2, 0},  {13, 18, 2, 12}, {19, 36, 3, 0}, {37, 54, 4, 0},
                                {55, 56, 5, 0},  {57, 71, 7, 2},  {72, 86, 5, 3}, {87, 88, 6, 0},
                                {89, 103, 8, 2}, {104, 118, 6, 3}};
  for (const Span& s : kSpans) {
    if (z >= s.first && z <= s.last) {
      row = s.row;
      col = s.col + (z - s.first);
      return true;
    }
  }
  return false;
}
