// Times as the record keeps them (seconds since 1970, UTC) and as the learner lives them: the
// UTC text of the CSV, and the learner's calendar day (from local midnight to midnight).
#pragma once

#include <cstdint>
#include <string>

namespace record {

inline constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

int64_t Now();                    // seconds since 1970, UTC
std::string UtcText(int64_t at);  // 2026-12-24T18:30:00Z
// The same text read back; false for a text that is not such a time.
bool TimeFromUtcText(const std::string& text, int64_t& at);
// The local calendar date of `at` in the time zone in force, as days since 1970-01-01.
int CalendarDay(int64_t at);

}  // namespace record
