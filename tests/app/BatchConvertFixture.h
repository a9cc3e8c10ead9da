// The batch conversion through its window interface, on real files in temporary folders:
// the window that records what the batch shows, and the folders of one batch.
#pragma once

#include <gtest/gtest.h>

#include "JwcFileBuilder.h"
#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "util/FileUtils.h"

namespace veltrano::batchtest {

using namespace veltrano::testkit;

// Records the calls a batch makes on its window in lists and counters, and gives tests a fixture
// with three temporary folders to run batches in. A test puts drawings into "ref" with Source,
// calls Run, then compares the report, the recorded calls and the files on disk. Settings and
// window last for the whole test, so a second Run adds to the records of the first unless the test
// assigns an empty window in between.
class TRecordingWindow : public IConvertWindow {
 public:
  void ShowMessage(const Text& m) override { messages.push_back(m); }
  void SetStatusText(const Text& t) override { statuses.push_back(t); }
  void FocusDestinationButton() override { ++focused; }
  void FileStarted(const Text& source) override { started.push_back(source); }
  void FileFinished() override { ++finished; }
  std::vector<Text> messages, statuses, started;
  int focused = 0, finished = 0;
};

struct TFileState {
  TBytes bytes;
  std::int64_t mtime = 0;
};

// The braces evaluate left to right: the bytes are read first, then the write time.
inline TFileState StateOf(const std::string& path) { return {ReadFileBytes(path), FileSecondsOf(path).Write}; }

inline void SetTimes(const std::string& path, std::int64_t atime, std::int64_t mtime) {
  EXPECT_TRUE(SetFileSeconds(path, {atime, mtime})) << path;
}

class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"ref", "dest", "work"}) ASSERT_TRUE(MakeFolderAt(root.NativeFile(folder)));
    ResetConversionSettings(settings);
  }
  std::string Ref(const std::string& name) const { return root.NativeFile("ref/" + name); }
  std::string Dest(const std::string& name) const { return root.NativeFile("dest/" + name); }
  Text RefFolder() const { return root.File(u"ref"); }
  Text DestFolder() const { return root.File(u"dest"); }
  // Puts a file into the reference folder with an old write time, so a change shows.
  void Source(const std::string& name, const TBytes& bytes) {
    WriteFileBytes(Ref(name), bytes);
    // Must follow the write, which itself moves the write time to now.
    SetTimes(Ref(name), 1400000000, 1300000000);
  }
  // An empty `dest` stands for the fixture's own folder, so a test of an empty destination has to
  // call ConvertBatch itself.
  TBatchReport Run(const std::vector<Text>& names, Text dest = {}, TBatchOptions options = {}) {
    std::vector<TBatchItem> items;
    for (const auto& n : names) items.push_back({JoinPath(RefFolder(), n), n});
    return ConvertBatch(window, settings, root.File(u"work"), {RefFolder()}, dest.empty() ? DestFolder() : dest, items,
                        options);
  }
  TTempDir root;
  TConvertSettings settings;
  TRecordingWindow window;
};

inline JwcFileBuilder SmallJwc() {
  JwcFileBuilder b = JwcDrawingOfEveryKind();
  // Layer names are numbered group * 16 + layer, so index 17 below is layer 1 of this group 1.
  b.groupNames[1] = "OLDGROUP";
  b.layerNames[17] = "OLD";
  return b;
}

}  // namespace veltrano::batchtest
