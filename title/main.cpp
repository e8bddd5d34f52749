/*
 * Hands LumbriskMain to start::RunOnFrontEnd and returns its result as exit code.
 */
#include "start/runner.h"
#include "title/lumbrisk.h"

int main() {
  return start::RunOnFrontEnd(LumbriskMain);
}
