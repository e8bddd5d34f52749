#include "korvane/element_table.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "korvane/cipher_settings.h"
#include "korvane/error_trap.h"
#include "korvane/screen_frame.h"
#include "pc/machine.h"
#include "routines/big_text.h"
#include "routines/block_files.h"
#include "routines/delay.h"
#include "routines/handle_files.h"

using namespace console;

ElementColumns ElementTable;
float NextIndex = 1;
float ElementCount = 0;
int CopyFileError = 0;
int CipherFileError = 0;

namespace {

constexpr uint16_t kTransferBuffer = 60000;
constexpr int32_t kCipherBlock = 4096;

// The working key: the key text's bytes, each exclusive-or the mask's byte; mask bytes 4
// and 5 take no part.
std::string WorkingKey(const std::string& key_text) {
  std::string key = key_text.substr(0, 4);
  for (size_t i = 0; i < key.size(); ++i) key[i] = char(key[i] ^ kCipherMask[i]);
  return key;
}

}  // namespace

int TableIndex(float index) {
  const int i = ToInt(index);
  if (i < 0 || i > TableCapacity) throw RuntimeError{9};
  return i;
}

record::Element RecordedElement(float index) {
  const size_t i = size_t(TableIndex(index));
  return {int(ElementTable.AtomicNumber[i]), ElementTable.Symbol[i], ElementTable.Name[i]};
}

float IndexOfNumber(int number) {
  for (float index = 1; index <= ElementCount; index = index + 1) {
    if (int(ElementTable.AtomicNumber[size_t(TableIndex(index))]) == number) return index;
  }
  return 0;
}

void CreateElementTable() {
  ElementTable = ElementColumns{};
  ElementCount = 0;
}

void CopyFile(const std::string& source, const std::string& destination) {
  std::vector<uint8_t> buffer(kTransferBuffer);
  int16_t open = 0, create = 1, read = 0, write = 1, access = 0, attribute = 0;
  int16_t from = -1, to = -1, error = 0, first = 0;
  auto remember = [&first](int16_t e) {
    if (e != 0 && first == 0) first = e;
  };
  FileOpenClose(open, source + '\0', access, attribute, from, error);
  remember(error);
  if (first == 0) {
    FileOpenClose(create, destination + '\0', access, attribute, to, error);
    remember(error);
  }
  while (first == 0) {
    int32_t position = 0;
    uint16_t count = kTransferBuffer;
    FileBlock(from, read, position, buffer.data(), count, error);
    remember(error);
    if (first != 0) break;
    uint16_t written = count;
    FileBlock(to, write, position, buffer.data(), written, error);
    remember(error);
    if (first == 0 && written < count) remember(10);
    if (count != kTransferBuffer) break;
  }
  if (first == 0) {
    std::string time = "00:00:00", date = "00/00/00";
    int16_t get = 1, set = 2;
    FileDateTime(from, get, time, date, error);
    remember(error);
    if (first == 0) {
      FileDateTime(to, set, time, date, error);
      remember(error);
    }
  }
  const std::string close;  // an empty name closes
  if (from >= 0) FileOpenClose(open, close, access, attribute, from, error);
  if (to >= 0) FileOpenClose(open, close, access, attribute, to, error);
  CopyFileError = first;
}

void CipherFile(const std::string& name, const std::string& key_text) {
  CipherFileError = 0;
  const std::string key = WorkingKey(key_text);
  const int32_t k = int32_t(key.size());
  int16_t handle = -1;
  FileOpen(name, handle);
  if (FileError()) {  // the file stays as it was, which its caller must know
    CipherFileError = FileErrorCode;
    return;
  }
  const int32_t length = FileSize(handle);
  if (length < 0) {  // the length could not be found: nothing is touched
    CipherFileError = FileErrorCode;
    FileClose(handle);
    return;
  }
  int32_t block = std::min(kCipherBlock, length) - length % k;
  if (block == 0) block = length;
  if (block == 0) {  // an empty file: nothing to pass through
    FileClose(handle);
    return;
  }
  int32_t position = 0;
  do {
    std::string buffer(size_t(block), '\0');
    FileRead(handle, buffer);
    if (FileError()) {  // a block that was not read must not be written back over the file
      CipherFileError = FileErrorCode;
      break;
    }
    XorString(buffer, key);  // the key starts again in every block
    FileSeek(handle, position);
    FileWrite(handle, buffer);
    if (FileError()) CipherFileError = FileErrorCode;
    position += block;
    if (length - position < block) block = length - position;
  } while (block != 0 && !FileError());
  FileClose(handle);
}

void ReadElementRecords() {
  Rewind(1);
  CreateElementTable();  // carried out again after an error: start the table afresh
  NextIndex = 1;
  while (!Eof(1) && NextIndex <= float(TableCapacity)) {
    const int i = TableIndex(NextIndex);
    ElementColumns& t = ElementTable;
    t.Subtitle[i] = InputItem(1);
    t.BoilingPoint[i] = InputItem(1);
    t.MeltingPoint[i] = InputItem(1);
    t.Density[i] = InputItem(1);
    t.Valence[i] = InputItem(1);
    t.AtomicWeight[i] = InputItem(1);
    t.Symbol[i] = InputItem(1);
    t.AtomicNumber[i] = InputNumberItem(1);
    t.Name[i] = InputItem(1);
    t.ShellK[i] = InputItem(1);
    t.ShellL[i] = InputItem(1);
    t.ShellM[i] = InputItem(1);
    t.ShellN[i] = InputItem(1);
    t.ShellO[i] = InputItem(1);
    t.ShellP[i] = InputItem(1);
    t.ShellQ[i] = InputItem(1);
    NextIndex = NextIndex + 1;
    ElementCount = NextIndex - 1;
  }
}

void LoadElementTable() {
  ClearView();
  ScreenHeader();
  TitleBanner();
  ShowCursor(false);
  Color(30, 0);
  Locate(12, 24);
  Print("  Please Wait Loading program!  ");
  Color(7, 0);
  // A working copy left by an earlier run must never be taken for this run's: it may be
  // plain already, or half made.
  pc::Pc().dos().Delete(kWorkingCopy);
  pc::Pc().dos().RemoveAtEnd(kWorkingCopy);  // however this run ends, the plain copy goes
  CopyFile(kProtectedCopy, kWorkingCopy);
  NextIndex = 1;
  if (CopyFileError == 0) CipherFile(kWorkingCopy, kCipherKeyText);
  if (CopyFileError != 0 || CipherFileError != 0) pc::Pc().dos().Delete(kWorkingCopy);
  Trapped([] { OpenForInput(kWorkingCopy, 1); });
  Trapped(ReadElementRecords);
  CloseAll();
  Color(7, 0);
  Delay(1);
}
