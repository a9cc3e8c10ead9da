// The conversion options kept beside the settings file: the number of backup generations.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestKit.h"
#include "settings/ConvertSettings.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

int GenerationsOf(const std::string& text) {
  TConvertSettings settings;
  ApplyConvertOptionsText(text, settings);
  return settings.BackupGenerations;
}

}  // namespace

TEST(ConvertOptions, TheKeyAndItsBadValues) {
  const std::pair<const char*, int> cases[] = {
      {"", 3},
      {"BackupGenerations=5\r\n", 5},
      {"Other=1\nBackupGenerations=1\n", 1},
      {"BackupGenerations=10", 10},
      {"BackupGenerations=11\n", 3},
      {"BackupGenerations=0\n", 3},
      {"BackupGenerations=-2\n", 3},
      {"BackupGenerations=4x\n", 3},
      {"BackupGenerations=\n", 3},
      {"backupgenerations=5\n", 3},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(GenerationsOf(text), expected) << text;
}

// A settings folder of before keeps working (no options file: 3), a setting of the default
// writes no file, another is written and read back, and the settings file keeps its 293 lines.
TEST(ConvertOptions, BesideTheSettingsFile) {
  TTempDir dir;
  const Text path = dir.File(u"veltrano.dat");
  TWindowState window;
  TConvertSettings settings;
  settings.BackupGenerations = 7;
  ASSERT_TRUE(WriteSettingsFile(path, window, TConvertSettings{}));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"veltrano.dat"});
  ASSERT_EQ(LoadSettingsFile(path, window, settings), TSettingsLoad::Read);
  EXPECT_EQ(settings.BackupGenerations, 3);

  settings.BackupGenerations = 5;
  ASSERT_TRUE(WriteSettingsFile(path, window, settings));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"veltrano-convert.ini", "veltrano.dat"}));
  const TBytes bytes = ReadFileBytes(dir.NativeFile("veltrano.dat"));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 293);
  TConvertSettings read;
  ASSERT_EQ(LoadSettingsFile(path, window, read), TSettingsLoad::Read);
  EXPECT_EQ(read.BackupGenerations, 5);
  EXPECT_EQ(read, settings);

  // Back to the default: the file there says so.
  read.BackupGenerations = 3;
  ASSERT_TRUE(WriteSettingsFile(path, window, read));
  TConvertSettings again;
  again.BackupGenerations = 9;
  ASSERT_EQ(LoadSettingsFile(path, window, again), TSettingsLoad::Read);
  EXPECT_EQ(again.BackupGenerations, 3);
}
