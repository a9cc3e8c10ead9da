#include "TestKit.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace veltrano::testkit {
namespace {

void RemoveTree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ::chmod(path.c_str(), 0700);  // tests make folders read-only; undo before cleaning
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") RemoveTree(path + "/" + name);
      }
      ::closedir(dir);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

}  // namespace

TTempDir::TTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/veltrano-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  native_ = pattern;
}

TTempDir::~TTempDir() { RemoveTree(native_); }

Text TTempDir::Path() const { return FromUtf8(native_ + "/"); }

Text TTempDir::File(std::u16string_view name) const { return Path() + Text(name); }

std::vector<std::string> TTempDir::Entries() const { return FolderEntries(native_); }

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TBytes ReadFileBytes(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + nativePath);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& nativePath, const TBytes& bytes) {
  std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + nativePath);
}

bool NativeExists(const std::string& nativePath) {
  struct stat st;
  return ::lstat(nativePath.c_str(), &st) == 0;
}

std::string FirstDifference(const TBytes& actual, const TBytes& expected) {
  const std::size_t n = std::min(actual.size(), expected.size());
  std::size_t i = 0;
  while (i < n && actual[i] == expected[i]) ++i;
  if (i == n && actual.size() == expected.size()) return {};
  auto byteAt = [](const TBytes& b, std::size_t k) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", b[k]);
    return k < b.size() ? std::string(buf) : std::string("end");
  };
  return "first difference at byte " + std::to_string(i) + " (actual " + (i < actual.size() ? byteAt(actual, i) : "end") +
         ", expected " + (i < expected.size() ? byteAt(expected, i) : "end") + "); sizes " +
         std::to_string(actual.size()) + " and " + std::to_string(expected.size());
}

std::string CorpusDir() { return VELTRANO_CORPUS_DIR; }

bool CorpusAvailable() {
  struct stat st;
  return ::stat(CorpusDir().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CorpusFile(const std::string& name) { return CorpusDir() + "/" + name; }

}  // namespace veltrano::testkit
