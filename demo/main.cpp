#include "demo/demo_program.h"
#include "pc/program.h"

int main() {
  return pc::RunOnFrontEnd(DemoMain);
}
