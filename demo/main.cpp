#include "demo/demo_program.h"
#include "start/runner.h"

int main() {
  return start::RunOnFrontEnd(DemoMain);
}
