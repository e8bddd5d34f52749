#include "console/console.h"
#include "pc/machine.h"

namespace console {

std::string KeyText(uint16_t word) {
  const auto ascii = uint8_t(word & 0xFF);
  const auto scan = uint8_t(word >> 8);
  if ((ascii == 0x00 || ascii == 0xE0) && scan != 0) return std::string{'\0', char(scan)};
  return std::string(1, char(ascii));
}

std::optional<uint16_t> InKeyWord() {
  pc::Machine& m = pc::Pc();
  m.RunDueTicks();
  m.keyboard().PumpHost();
  std::optional<uint16_t> word = m.keyboard().Pop();
  if (!word) m.Idle(host::WaitReason::KeyPoll);  // nothing yet: wait a little, at no cost
  return word;
}

std::string InKey() {
  const std::optional<uint16_t> word = InKeyWord();
  return word ? KeyText(*word) : "";
}

}  // namespace console
