/*
 * Gives tests temporary folders, whole-file reads and writes, a sink that runs full, and access to
 * the corpus folder. Paths travel as strings in the system's byte form and pass through Fs and
 * NativeOf at each file system call. Reading and writing file bytes throws on failure, while the
 * folder and existence queries turn errors into an empty or partial list or false.
 */
#include "TestKit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano::testkit {
namespace {

namespace fs = std::filesystem;

// Test paths are kept in the system's byte form (names that are not UTF-8 included).
fs::path Fs(const std::string& nativePath) { return platform::FsPath(PathFromNative(nativePath)); }
std::string NativeOf(const fs::path& path) { return NativePath(platform::FromFsPath(path)); }

void RemoveTree(const fs::path& path) {
  std::error_code ec;
  // Does not follow links, so a link to a folder counts as a non-folder and is removed itself,
  // leaving its target's content alone.
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec) return;
  if (fs::is_directory(st)) {
    // Tests make folders read-only; undo before cleaning.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    // The entries are gathered before any is deleted, so the folder does not change under the
    // iterator.
    std::vector<fs::path> children;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    for (const auto& child : children) RemoveTree(child);
  }
  fs::remove(path, ec);
}

}  // namespace

void TFailingSink::WriteAll(const std::uint8_t* data, std::size_t n) {
  // Never below zero, since no write here stores past the capacity. With capacity 10 and 8 bytes
  // held, a write of 5 stores 2, counts one failure and throws, as a disk that fills up midway
  // would.
  const std::size_t room = capacity_ - bytes.size();
  if (n <= room) {
    bytes.insert(bytes.end(), data, data + n);
    return;
  }
  bytes.insert(bytes.end(), data, data + room);
  ++failures;
  throw EInOutError("File I/O Error");
}

TTempDir::TTempDir() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  const Text made = platform::MakeUniqueFolder(platform::FromFsPath((ec ? fs::path(".") : base) / "veltrano-test-"));
  if (made.empty()) throw std::runtime_error("cannot create a temporary folder");
  // Drops the last character of the made path; Path() appends a slash when it hands the folder
  // out.
  native_ = NativePath(made.substr(0, made.size() - 1));
}

TTempDir::~TTempDir() { RemoveTree(Fs(native_)); }

Text TTempDir::Path() const { return PathFromNative(native_ + "/"); }

Text TTempDir::File(std::u16string_view name) const { return Path() + Text(name); }

std::vector<std::string> TTempDir::Entries() const { return FolderEntries(native_); }

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(Fs(folder), ec), end; !ec && it != end; it.increment(ec))
    names.push_back(NativeOf(it->path().filename()));
  // Directory iteration has no fixed order, so sorting lets tests compare against a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

TBytes ReadFileBytes(const std::string& nativePath) {
  std::ifstream in(Fs(nativePath), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + nativePath);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& nativePath, const TBytes& bytes) {
  std::ofstream out(Fs(nativePath), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + nativePath);
}

bool NativeExists(const std::string& nativePath) {
  std::error_code ec;
  // Looks at the entry itself, so a link whose target is gone still exists.
  return fs::exists(fs::symlink_status(Fs(nativePath), ec));
}

bool MakeFolderAt(const std::string& nativePath) {
  std::error_code ec;
  // True only when a new folder was made: an existing one gives false, and so does a missing
  // parent.
  return fs::create_directory(Fs(nativePath), ec) && !ec;
}

std::string FirstDifference(const TBytes& actual, const TBytes& expected) {
  const std::size_t n = std::min(actual.size(), expected.size());
  std::size_t i = 0;
  while (i < n && actual[i] == expected[i]) ++i;
  // Equal content gives an empty string. If one array is the start of the other, i stops at the
  // shorter length and that side is reported as "end".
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

// In the system's own form: on Windows a drive's path, which a program takes as an argument
// where "/work/..." would read as an option.
std::string CorpusDir() {
  std::error_code ec;
  const fs::path absolute = fs::absolute(Fs(VELTRANO_CORPUS_DIR), ec);
  return ec ? std::string(VELTRANO_CORPUS_DIR) : NativeOf(absolute);
}

bool CorpusAvailable() {
  std::error_code ec;
  return fs::is_directory(Fs(CorpusDir()), ec);
}

std::string CorpusFile(const std::string& name) { return CorpusDir() + "/" + name; }

}  // namespace veltrano::testkit
