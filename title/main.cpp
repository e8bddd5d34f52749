#include "pc/program.h"
#include "title/lumbrisk.h"

int main() {
  return pc::RunOnFrontEnd(LumbriskMain);
}
