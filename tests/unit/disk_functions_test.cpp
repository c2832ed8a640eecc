// The decisions of the disk and directory functions, as tables: Windows
// masks, the split of a name into folder and last part, Samba's stored DOS
// attributes, drive types from mounts, and device labels.
#include <gtest/gtest.h>

#include "platform/platform_disks.h"
#include "system/drives.h"
#include "system/file_attributes.h"
#include "system/file_search.h"

namespace tobik {
namespace {

TEST(DiskFunctions, MasksMatchWithoutRegardToCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  // *.* also takes names without a full stop, while ? needs exactly one character, so ?.txt
  // refuses .txt. A star may have to give characters back: *a*a* fits banana, but *a*a*a*a wants
  // four a's and banana has three. Case is ignored beyond ASCII too.
  const Case cases[] = {
      {"*.*", "README", true},       {"*.*", "a.b.c", true},       {"*.*", ".hidden", true},
      {"*", "anything.txt", true},   {"*.txt", "notes.TXT", true}, {"*.txt", "notes.txt.bak", false},
      {"?.txt", "a.txt", true},      {"?.txt", "ab.txt", false},   {"?.txt", ".txt", false},
      {"A*", "apple", true},         {"A*", "banana", false},      {"a*e", "apple", true},
      {"a*e", "apples", false},      {"*a*a*", "banana", true},    {"*a*a*a*a", "banana", false},
      {"l?v?l*.dat", "LEVEL10.DAT", true}, {"LEVEL1.DAT", "level1.dat", true}, {"level1.dat", "level2.dat", false},
      {"*.", "name", false},         {"\xc3\xa9t\xc3\xa9*", "\xc3\x89T\xc3\x89.txt", true},  // été*, ÉTÉ.txt
      {"*", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

TEST(DiskFunctions, NamesSplitIntoFolderAndLastPart) {
  struct Case {
    const char* name;
    const char* folder;
    const char* last;
  };
  // The separator, or the colon of a bare drive, stays with the folder, so folder and last part
  // joined give the name again.
  const Case cases[] = {
      {"C:\\DATA\\*.TXT", "C:\\DATA\\", "*.TXT"}, {"C:*.txt", "C:", "*.txt"}, {"*.txt", "", "*.txt"},
      {"\\x", "\\", "x"},                         {"a/b", "a/", "b"},         {"dir\\", "dir\\", ""},
      {"C:\\", "C:\\", ""},
  };
  for (const Case& c : cases) {
    std::string_view folder, last;
    SplitFolder(c.name, folder, last);
    EXPECT_EQ(folder, c.folder) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST(DiskFunctions, StoredDosAttributes) {
  // Samba's forms: the hex text alone, or followed by a zero and the
  // fields of its later versions.
  struct Case {
    // A std::string with an explicit length, because some values contain zero bytes at which a
    // plain literal would be cut.
    std::string value;
    bool ok;
    uint32_t attributes;
  };
  // Refused are a missing prefix, a prefix without digits, a character that is no hex digit, and
  // 0x123456789, which needs 33 bits.
  const Case cases[] = {
      {"0x22", true, 0x22},
      {std::string("0x20\0", 5), true, 0x20},
      {std::string("0x2\0\x03\x00\x03\x00\x00\x00", 10), true, 2},
      {"0X1A", true, 0x1a},
      {"0x", false, 0},
      {"22", false, 0},
      {"0x2g", false, 0},
      {"0x123456789", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t a = 0;
    EXPECT_EQ(ParseDosAttrib(c.value, a), c.ok) << c.value;
    // The number counts only after success; what a failed parse leaves in it is not tested.
    if (c.ok) {
      EXPECT_EQ(a, c.attributes) << c.value;
    }
  }
  // The closing zero is part of the value: five characters and the zero make 6 bytes.
  EXPECT_EQ(FormatDosAttrib(0x122), std::string("0x122\0", 6));
  EXPECT_EQ(FormatDosAttrib(0), std::string("0x0\0", 4));
}

TEST(DiskFunctions, DriveTypesFromMounts) {
  struct Case {
    const char* type;
    bool removable;
    int32_t code;
  };
  // The removable flag decides only between fixed and removable for ordinary file systems: ext4
  // appears with both. An optical type gives a CD-ROM with or without it, and an empty type counts
  // as fixed.
  const Case cases[] = {
      {"ext4", false, kDriveFixed},      {"btrfs", false, kDriveFixed},     {"vfat", true, kDriveRemovable},
      {"ext4", true, kDriveRemovable},   {"nfs4", false, kDriveRemote},     {"cifs", false, kDriveRemote},
      {"fuse.sshfs", false, kDriveRemote}, {"iso9660", true, kDriveCdRom},  {"udf", false, kDriveCdRom},
      {"tmpfs", false, kDriveRamDisk},   {"ramfs", false, kDriveRamDisk},   {"", false, kDriveFixed},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveTypeOf(c.type, c.removable), c.code) << c.type;
}

TEST(DiskFunctions, DeviceLabels) {
  EXPECT_EQ(DecodeDeviceLabel("GAMES"), "GAMES");
  EXPECT_EQ(DecodeDeviceLabel("MY\\x20DISK"), "MY DISK");
  // Exactly two hex digits belong to an escape: 2f becomes the slash and the b after it stays a
  // letter.
  EXPECT_EQ(DecodeDeviceLabel("a\\x2fb"), "a/b");
  // An escape that is cut short or has no hex digits is kept as it stands.
  EXPECT_EQ(DecodeDeviceLabel("cut\\x2"), "cut\\x2");
  EXPECT_EQ(DecodeDeviceLabel("bad\\xzz"), "bad\\xzz");
}

}  // namespace
}  // namespace tobik
