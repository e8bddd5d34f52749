// The reference for the cost benchmark: the least an ncursesw program that shows a running
// clock can do. It draws a clock line on the last row and sleeps until the next second.
#include <curses.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  curs_set(0);
  start_color();
  init_pair(1, COLOR_GREEN, COLOR_BLACK);
  mvaddstr(0, 0, "ref: a clock, once a second; any key ends");
  for (;;) {
    const time_t now = time(nullptr);
    char text[16];
    strftime(text, sizeof text, "%H:%M:%S", localtime(&now));
    attron(COLOR_PAIR(1));
    mvaddstr(LINES - 1, 2, text);
    attroff(COLOR_PAIR(1));
    refresh();
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, int(1000 - t.tv_nsec / 1000000)) > 0) break;
  }
  endwin();
  return 0;
}
