// Starts a program on a pseudo-terminal of 80 x 25 and prints the milliseconds until its
// first byte of output: for the cost benchmark.
//
//   tessivar-first-byte <program> [argument...]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  int master = -1;
  winsize size{25, 80, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  pollfd fd{master, POLLIN, 0};
  char byte;
  const bool got = poll(&fd, 1, 10000) > 0 && read(master, &byte, 1) == 1;
  clock_gettime(CLOCK_MONOTONIC, &end);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  if (!got) return 1;
  std::printf("%.2f\n", (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6);
  return 0;
}
