#include "main/korvane.h"
#include "pc/program.h"

int main() {
  return pc::RunOnFrontEnd(KorvaneMain);
}
