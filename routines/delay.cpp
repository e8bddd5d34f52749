/*
 * Busy-waits on the clock, moving a target beyond 86400 seconds into the next day.
 */
#include "routines/delay.h"

#include "console/console.h"

void Delay(float seconds) {
  float until = console::Timer() + seconds;
  if (until > 86400) {
    until -= 86400;
    while (console::Timer() > until) {  // first let midnight pass
    }
  }
  while (console::Timer() < until) {
  }
}
