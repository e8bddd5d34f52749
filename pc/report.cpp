/*
 * Collects text in one static string until the program is over, when it can be printed.
 */
#include "pc/program.h"

namespace pc {

namespace {
std::string& Report() {
  static std::string report;
  return report;
}
}  // namespace

void ReportAfterExit(const std::string& text) {
  Report() += text;
}

const std::string& PendingReport() {
  return Report();
}

void ClearPendingReport() {
  Report().clear();
}

}  // namespace pc
