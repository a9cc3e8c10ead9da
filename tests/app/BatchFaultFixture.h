// Faults part way through a batch: the folders of one batch, the window that lets a test
// act when a file's conversion begins, and what every fault must leave.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "JwcFileBuilder.h"
#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

namespace veltrano::batchtest {

using namespace veltrano::testkit;

// Collects what the batch shows, and lets a test act when a file's conversion begins.
class TFaultWindow : public IConvertWindow {
 public:
  void ShowMessage(const Text& m) override { messages.push_back(m); }
  void SetStatusText(const Text&) override {}
  void FocusDestinationButton() override {}
  void FileStarted(const Text&) override {
    if (onFileStart) onFileStart(started++);
  }
  std::vector<Text> messages;
  std::function<void(int)> onFileStart;  // with the 0-based number of the file begun
  int started = 0;
};

inline TBytes OldBytes(const std::string& what) {
  const std::string text = "an older file in the destination: " + what;
  return TBytes(text.begin(), text.end());
}

struct TSourceFile {
  std::string name;
  TBytes bytes;
  bool existsInDest = false;  // the destination already holds a file of this name
};

// The folders of one batch: sources in ref/, the destination dest/, images in work/.
class BatchFault : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"ref", "dest", "work"}) ASSERT_TRUE(MakeFolderAt(root.NativeFile(folder)));
    ResetConversionSettings(settings);
    settings.GroupNames[0] = u"1F";
    settings.LayerNames[1] = u"walls";
  }

  std::string Ref(const std::string& name) const { return root.NativeFile("ref/" + name); }
  std::string Dest(const std::string& name) const { return root.NativeFile("dest/" + name); }
  Text DestFolder() const { return FromUtf8(destFolder.empty() ? root.NativeFile("dest") : destFolder); }

  void Add(const std::string& name, const TBytes& bytes, bool existsInDest = false) {
    files.push_back({name, bytes, existsInDest});
    WriteFileBytes(Ref(name), bytes);
    if (existsInDest) WriteFileBytes(DestOf(name), OldBytes(name));
  }
  std::string DestOf(const std::string& name) const { return NativePath(JoinPath(DestFolder(), FromUtf8(name))); }
  std::string BakOf(const std::string& name) const {
    return NativePath(ChangeExtOf(JoinPath(DestFolder(), FromUtf8(name)), u".BAK"));
  }

  // The usual four: two new drawings and two that replace files in the destination.
  void AddTheUsualFour() {
    Add("a.jww", SmallDrawing(700));
    Add("b.jww", SmallDrawing(420), true);
    Add("c.jwc", JwcDrawingOfEveryKind().Build(), true);
    Add("d.jww", SmallDrawing(230));
  }

  TBatchReport Run() {
    std::vector<TBatchItem> items;
    for (const auto& f : files) items.push_back({FromUtf8(Ref(f.name)), FromUtf8(f.name)});
    return ConvertBatch(window, settings, root.File(u"work"), {root.File(u"ref")}, DestFolder(), items);
  }

  // What every fault must leave. `deleted` names sources the test itself removed.
  void ExpectSoundAftermath(const TBatchReport& report, const std::vector<std::string>& deleted = {}) {
    ASSERT_FALSE(report.Refused);
    ASSERT_EQ(report.Files.size(), files.size());
    int failed = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
      const TSourceFile& f = files[k];
      const TFileReport& r = report.Files[k];
      SCOPED_TRACE(f.name);
      const bool wasDeleted = std::find(deleted.begin(), deleted.end(), f.name) != deleted.end();
      if (!wasDeleted) {
        EXPECT_SAME_BYTES(ReadFileBytes(Ref(f.name)), f.bytes);
      }
      if (r.Outcome == TFileOutcome::Converted) {
        // A whole drawing that loads, under its own name.
        const Text dest = FromUtf8(DestOf(f.name));
        bool loads = false;
        if (LowerExtOf(dest) == u".jww") {
          TJwwData jww;
          loads = jww.FileIn(dest) && jww.EntLgrp[0].aStrGLayName == u"1F";
          TFileConverter::JwwDataFree(jww);
        } else {
          TJwcData jwc;
          loads = jwc.FileIn(dest) && jwc.EntLgrp[0].name == u"1F";
        }
        EXPECT_TRUE(loads);
        if (f.existsInDest) {
          EXPECT_TRUE(r.BackedUp);
          EXPECT_SAME_BYTES(ReadFileBytes(BakOf(f.name)), OldBytes(f.name));
        }
      } else {
        ++failed;
        EXPECT_EQ(r.Outcome, TFileOutcome::Failed);
        EXPECT_FALSE(r.Reason.empty());
        // What was there before is still there; nothing took the name otherwise.
        if (f.existsInDest) {
          EXPECT_SAME_BYTES(ReadFileBytes(DestOf(f.name)), OldBytes(f.name));
        } else {
          EXPECT_FALSE(NativeExists(DestOf(f.name)));
        }
        if (r.BackedUp) {
          EXPECT_SAME_BYTES(ReadFileBytes(BakOf(f.name)), OldBytes(f.name));
        }
      }
    }
    EXPECT_EQ(report.FailedCount(), failed);
    if (failed > 0) {
      ASSERT_FALSE(window.messages.empty());
      EXPECT_EQ(window.messages.back(), FailureSummaryText(report));
    }
    // Only drawings and their backups in the destination; the work folder is empty again.
    for (const TFileField& e : ListFolder(DestFolder(), u"*")) {
      const std::string name = ToUtf8(e.name);
      bool known = false;
      for (const auto& f : files) known = known || name == f.name || DestOf(name) == BakOf(f.name);
      EXPECT_TRUE(known) << "left in the destination: " << name;
    }
    EXPECT_TRUE(ListFolder(root.File(u"work"), u"*").empty());
  }

  TTempDir root;
  std::string destFolder;  // when not root/dest
  TConvertSettings settings;
  TFaultWindow window;
  std::vector<TSourceFile> files;
};

}  // namespace veltrano::batchtest
