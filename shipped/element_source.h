// The element records as the project keeps them: shipped/elements.csv, UTF-8, one element a
// line, and the plain element file made from them.
#pragma once

#include <array>
#include <string>
#include <vector>

struct ElementRecord {
  int number = 0;
  std::string symbol, name, atomic_weight, valence, density, melting_point, boiling_point;
  std::array<std::string, 7> shells;  // K to Q, empty where a shell holds nothing
  std::string category, subtitle;
};

// Reads the records; throws std::runtime_error naming the line of a bad record.
std::vector<ElementRecord> ReadElementSource(const std::string& path);

// The records in the element file's format: sixteen items a record in the order the reader
// takes them, CP437, CRLF line ends, items that hold a comma in double quotes.
std::string PlainElementFile(const std::vector<ElementRecord>& records);

// Splits one CSV line into its fields (double quotes around fields that hold commas).
std::vector<std::string> SplitCsv(const std::string& line);
