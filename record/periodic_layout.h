// Where each element stands in the periodic table: rows 0 to 6 are the periods, 7 and 8 the
// lanthanides and actinides; columns 0 to 17 the groups. The pictures, their text renditions
// and the learner's map all place the elements so.
#pragma once

bool TablePosition(int number, int& row, int& col);
