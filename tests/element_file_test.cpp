// The element data file: the cipher's block partition, the copy, and the record reader on
// small fixture files, good and bad.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>

#include "console/console.h"
#include "korvane/cipher_settings.h"
#include "korvane/element_table.h"
#include "korvane/error_trap.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

// The cipher as the file format defines it: blocks of 4096 bytes less the length modulo 4,
// the key starting again in every block.
std::string ReferenceCipher(const std::string& plain) {
  // The working key is the first four characters of the key text, each XORed with the mask byte at
  // the same index.
  std::string key(kCipherKeyText, 4);
  for (int i = 0; i < 4; ++i) key[size_t(i)] = char(key[size_t(i)] ^ kCipherMask[i]);
  const long length = long(plain.size());
  // A length of 10001 leaves 1 modulo 4 and gives blocks of 4096 - 1 = 4095, while 10000 leaves 0
  // and gives full blocks of 4096.
  long block = std::min(4096L, length) - length % 4;
  // Lengths 1 to 3 come out as 0 above and are taken as one block. Length 0 stays 0, and the loop
  // below does not run.
  if (block == 0) block = length;
  std::string out = plain;
  for (long pos = 0; block != 0;) {
    for (long j = 0; j < block; ++j)
      out[size_t(pos + j)] = char(out[size_t(pos + j)] ^ key[size_t(j % 4)]);
    pos += block;
    // The last block is what remains: after 8190 of 10001 bytes that is 1811. When nothing remains
    // the block becomes 0, which ends the loop.
    if (length - pos < block) block = length - pos;
  }
  return out;
}

// The i / 256 term shifts the pattern by one every 256 bytes, so neighbouring stretches differ:
// byte 1 is 7 and byte 257 is 8. A piece of a file put in the wrong place therefore shows up in a
// comparison.
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 256) & 0xFF);
  return s;
}

// The lengths sit on the edges of the partition: nothing, less than one key, one key, one full
// block, and several blocks with a remainder of 0 or 1 modulo 4.
TEST(CipherFile, BlockPartitionAndItsOwnInverse) {
  for (size_t length : {size_t(0), size_t(3), size_t(4), size_t(4096), size_t(10000), size_t(10001),
                        size_t(12289)}) {
    Session s;
    const std::string plain = Bytes(length);
    s.dir.Write("t.chm", plain);
    CipherFile("t.chm", kCipherKeyText);
    const std::string once = s.dir.Read("t.chm");
    EXPECT_EQ(once, ReferenceCipher(plain)) << length;
    EXPECT_EQ(once.size(), plain.size());
    // An empty file has no byte that could change.
    if (length > 0) {
      EXPECT_NE(once, plain);
    }
    // The partition depends on the length alone, which the cipher keeps, so a second pass XORs the
    // same key byte onto the same place and restores the text.
    CipherFile("t.chm", kCipherKeyText);
    EXPECT_EQ(s.dir.Read("t.chm"), plain) << length;
  }
  // 10001 bytes go in blocks of 4095, 4095 and 1811: the key starts again at byte 4095.
  const std::string plain(10001, 'A');
  // With one repeated letter, equal output bytes mean equal key bytes. Byte 4096 is the second of
  // its block and takes the second key byte; if the key ran on through the file it would take the
  // first, since 4096 is a multiple of 4.
  const std::string out = ReferenceCipher(plain);
  EXPECT_EQ(out[4095], out[0]);
  EXPECT_EQ(out[8190], out[0]);
  EXPECT_NE(out[4096], out[0]);
}

TEST(CipherFile, AMissingFileIsLeftAlone) {
  Session s;
  CipherFile("none.chm", kCipherKeyText);
  EXPECT_FALSE(s.dir.Exists("none.chm"));
}

TEST(CopyFile, BytesAndDateStampInBlocksOf60000) {
  Session s;
  // 130001 bytes make two full blocks of 60000 and a short one of 10001.
  const std::string data = Bytes(130001);
  s.dir.Write("Table1bk.chm", data);
  ::utimensat(AT_FDCWD, s.dir.File("Table1bk.chm").c_str(),
              std::array<timespec, 2>{timespec{0, UTIME_OMIT}, timespec{1080049558, 0}}.data(), 0);
  CopyFile("Table1bk.chm", "Table1.chm");
  EXPECT_EQ(CopyFileError, 0);
  EXPECT_EQ(s.dir.Read("Table1.chm"), data);
  struct stat a {
  }, b{};
  ::stat(s.dir.File("Table1bk.chm").c_str(), &a);
  ::stat(s.dir.File("Table1.chm").c_str(), &b);
  // The source was given a time long past above, so equal stamps mean that the copy took its date
  // over, not that both files were written in the same second.
  EXPECT_EQ(a.st_mtime, b.st_mtime);
  CopyFile("missing.chm", "other.chm");
  // The successful copy left 0 here, so a nonzero value comes from this call.
  EXPECT_NE(CopyFileError, 0);
  EXPECT_FALSE(s.dir.Exists("other.chm"));  // nothing made
}

// The -1 values remain if a run breaks off before they are set, so a failed load cannot pass for
// an empty table with a count of 0.
struct LoadOutcome {
  RunResult run;
  int count = -1;
  float next = -1;
};

// Ships `plain` enciphered as Table1bk.chm and runs the loading of the table on it.
LoadOutcome Load(Session& s, const std::string& plain) {
  s.dir.Write("Table1bk.chm", Enciphered(plain));
  LoadOutcome out;
  out.run = s.Run([&] {
    console::ResetRuntime();
    CreateElementTable();
    ArmErrorTrap();
    LoadElementTable();
    out.count = int(ElementCount);
    out.next = NextIndex;
    return 0;
  });
  return out;
}

// The sixteen items in file order: subtitle, boiling point, melting point, density, valence,
// weight, symbol, number, name and the seven shells from K to Q. The valence is quoted because it
// holds a comma.
const std::string kIron =
    "Transition metal,3134 K,1811 K,7.874 g/cm3,\"+3, +2\",55.845,Fe,26,Iron,2,8,14,2,,,\r\n";

TEST(ElementReader, GoodFilesOfEveryShape) {
  struct Case {
    std::string name, plain;
    int count;
  };
  // The cases with records must all give the same iron record at index 1. In the two-line case the
  // line end stands where the comma between items 8 and 9 would be.
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"line end after the last record", kIron + kIron, 2},
      {"no line end after the last record", kIron + kIron.substr(0, kIron.size() - 2), 2},
      {"a record over two lines",
       "Transition metal,3134 K,1811 K,7.874 g/cm3,\"+3, +2\",55.845,Fe,26\r\nIron,2,8,14,2,,,\r\n",
       1},
      {"blanks before items",
       " Transition metal,  3134 K,1811 K,7.874 g/cm3,  \"+3, +2\",55.845,Fe, "
       "26,Iron,2,8,14,2,,,\r\n",
       1},
  };
  for (const Case& c : cases) {
    Session s;
    LoadOutcome out = Load(s, c.plain);
    ASSERT_TRUE(out.run.exited(0)) << c.name << out.run.message;
    EXPECT_EQ(out.count, c.count) << c.name;
    // NextIndex is one past the last record: 1 for the empty file, 3 for two records.
    EXPECT_EQ(out.next, float(c.count + 1)) << c.name;
    if (c.count == 0) continue;
    const ElementColumns& t = ElementTable;
    EXPECT_EQ(t.Name[1], "Iron") << c.name;
    EXPECT_EQ(t.Subtitle[1], "Transition metal") << c.name;
    EXPECT_EQ(t.Valence[1], "+3, +2") << c.name;  // quoted: the comma stays
    EXPECT_EQ(t.AtomicNumber[1], 26.0f) << c.name;
    EXPECT_EQ(t.ShellN[1], "2");
    EXPECT_EQ(t.ShellO[1], "");
    EXPECT_EQ(t.Name[size_t(c.count + 1)], "");  // the index after the last is empty
    EXPECT_EQ(t.AtomicNumber[size_t(c.count + 1)], 0.0f);
  }
}

TEST(ElementReader, OddItemsAreKeptAsTheyAre) {
  Session s;
  // The literal is split after 01 because the b that follows is a hex digit.
  std::string odd =
      "a\x01"
      "b\x7f\x80\xff\xf8,x,x,x,x,x,Fe,twenty-six,\"Iron, the metal\",,,,,,,\r\n";
  LoadOutcome out = Load(s, odd);
  ASSERT_TRUE(out.run.exited(0)) << out.run.message;
  EXPECT_EQ(out.count, 1);
  EXPECT_EQ(ElementTable.Subtitle[1],
            "a\x01"
            "b\x7f\x80\xff\xf8");
  EXPECT_EQ(ElementTable.AtomicNumber[1], 0.0f);  // item 8 that is not a number reads as 0
  EXPECT_EQ(ElementTable.Name[1], "Iron, the metal");
}

TEST(ElementReader, MoreThanTheTableHoldsStopsAt135) {
  Session s;
  std::string plain;
  // The records alone far exceed the capacity, and the tail after them has neither comma nor line
  // end, so it is a single item of two million characters.
  for (int i = 0; i < 20000; ++i) plain += kIron;  // about 1.7 MB
  plain += std::string(2'000'000, 'x');            // and some megabytes more
  LoadOutcome out = Load(s, plain);
  ASSERT_TRUE(out.run.exited(0)) << out.run.message;
  EXPECT_EQ(out.count, TableCapacity);
  EXPECT_EQ(out.next, float(TableCapacity + 1));
  EXPECT_EQ(ElementTable.Name[TableCapacity], "Iron");
}

TEST(ElementReader, ALeftoverPlainWorkingCopyIsNeverReadAsData) {
  Session s;
  s.dir.Write("Table1.chm", kIron);  // plain, from a run that did not end
  // Table1bk.chm is not written here, so no fresh working copy can be made. The run has to end up
  // at the error prompt, where the script stops it, and not load the iron record that lies ready.
  s.host.WaitFor("FILE NOT FOUND").Snapshot("trap").Stop();
  RunResult r = s.Run([] {
    console::ResetRuntime();
    ArmErrorTrap();
    LoadElementTable();
    return 0;
  });
  EXPECT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_TRUE(s.host.has_snapshot("trap"));
  EXPECT_EQ(ElementCount, 0);
}

}  // namespace
