#include "main/korvane.h"
#include "start/runner.h"

int main() {
  return start::RunOnFrontEnd(KorvaneMain);
}
