// LUMBRISK, the title program that hands over to KORVANE, on the front end the settings ask
// for.
#include "start/runner.h"
#include "title/lumbrisk.h"

#ifdef TESSIVAR_TEST_HOOKS
#include "host/signals.h"
#endif

int main() {
#ifdef TESSIVAR_TEST_HOOKS
  host::AllowTestPauses();
#endif
  return start::RunOnFrontEnd(LumbriskMain);
}
