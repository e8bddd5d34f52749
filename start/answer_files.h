// The commands that read files of answers (as `--progress --csv` writes them): one learner's,
// added to their record; a class's, shown together.
#pragma once

#include <string>
#include <vector>

namespace start {

// --import FILE: the answers of `file` the record at `record` does not hold yet, added; nothing
// where a line of it is not understood. The exit status.
int ImportAnswers(const std::string& record, const std::string& file);

// --class [--csv | --list] FILE...: each file one learner, named by its file name (with as many
// of its folders as tell two of one name apart); a file named twice is read once. `form` is
// "--csv", "--list" or "" (the map, or the list on a terminal under 80 columns).
int ShowClass(const std::vector<std::string>& named, const std::string& form);

}  // namespace start
