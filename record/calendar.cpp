#include "record/calendar.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

// The page's time_t is 32 bits (it ends in 2038): its local calendar day is the browser's own.
EM_JS(double, tessivar_local_day, (double ms), {
  var d = new Date(ms);
  return Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / 864e5;
});
#endif

namespace record {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
int DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int(doe) - 719468;
}

// The proleptic Gregorian date of a day since 1970-01-01 (his civil_from_days).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = int64_t(yoe) + era * 400 + (m <= 2);
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

int64_t Now() {
#ifdef __EMSCRIPTEN__
  return int64_t(emscripten_date_now() / 1000);
#else
  return int64_t(std::time(nullptr));
#endif
}

std::string UtcText(int64_t at) {
  const int64_t days = FloorDiv(at, kSecondsPerDay), second = at - days * kSecondsPerDay;
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  char text[48];
  std::snprintf(text, sizeof text, "%04" PRId64 "-%02u-%02uT%02d:%02d:%02dZ", y, m, d,
                int(second / 3600), int(second / 60 % 60), int(second % 60));
  return text;
}

bool TimeFromUtcText(const std::string& text, int64_t& at) {
  static const char kForm[] = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return false;
  }
  const auto number = [&text](size_t from, size_t digits) {
    return std::stoi(text.substr(from, digits));
  };
  const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  at = int64_t(DaysFromCivil(y, unsigned(m), unsigned(d))) * kSecondsPerDay + hour * 3600 +
       minute * 60 + second;
  return true;
}

int CalendarDay(int64_t at) {
#ifdef __EMSCRIPTEN__
  return int(tessivar_local_day(double(at) * 1000));
#else
  const std::time_t t = std::time_t(at);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DaysFromCivil(tm.tm_year + 1900, unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday));
#endif
}

}  // namespace record
