// KORVANE, the main program, on the front end the settings ask for.
#include "main/korvane.h"
#include "start/runner.h"

#ifdef TESSIVAR_TEST_HOOKS
#include "host/signals.h"
#endif

int main() {
#ifdef TESSIVAR_TEST_HOOKS
  host::AllowTestPauses();
#endif
  return start::RunOnFrontEnd(KorvaneMain);
}
