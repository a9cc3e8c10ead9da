// The images bound into a drawing (version 7.00 and later): copied out into the work
// folder on loading, written back on saving while a text still shows them, and deleted
// after each conversion. Image bytes only ever pass through a fixed buffer.
#include <algorithm>
#include <array>
#include <climits>
#include <cerrno>
#include <set>

#include "jww/JwwUnit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano {
namespace {

constexpr std::size_t kCopyBlock = 2048;
const Text kImagePrefix = u"^@BM%temp%";

}  // namespace

bool TJwwData::IsPlainFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    const char16_t c = name[k];
    if (c < 0x20) return false;
    // A lone surrogate has no file-name form: two such names would meet in one file.
    if (IsSurrogate(c)) {
      if (CharLengthAt(name, k) == 1) return false;
      ++k;
      continue;
    }
    switch (c) {
      case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
        return false;
      default:
        break;
    }
  }
  return true;
}

namespace {

// The upper-cased name a text refers to, or empty when it refers to none.
Text ReferenceName(std::u16string_view text) {
  if (text.size() <= kImagePrefix.size() || text.substr(0, kImagePrefix.size()) != kImagePrefix) return {};
  const auto comma = text.find(u',', kImagePrefix.size());
  if (comma == std::u16string_view::npos) return {};
  return TextToUpper(text.substr(kImagePrefix.size(), comma - kImagePrefix.size()));
}

// Finds, for a reference name, the first image in list order whose upper-cased name
// begins with it, without comparing every text with every image: the names are sorted,
// so those with the prefix stand together, and a tree of minima gives the first of them.
class TImageLookup {
 public:
  explicit TImageLookup(const std::vector<TBindImageType>& images, std::int32_t count) {
    const std::size_t n = std::min<std::size_t>(std::max(count, 0), images.size());
    sorted_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) sorted_.push_back({TextToUpper(images[i].Fname), static_cast<int>(i)});
    std::sort(sorted_.begin(), sorted_.end());
    size_ = 1;
    while (size_ < n) size_ *= 2;
    minimum_.assign(2 * size_, INT32_MAX);
    for (std::size_t k = 0; k < n; ++k) minimum_[size_ + k] = sorted_[k].second;
    for (std::size_t k = size_ - 1; k > 0; --k) minimum_[k] = std::min(minimum_[2 * k], minimum_[2 * k + 1]);
  }

  int Find(const Text& reference) const {
    if (reference.empty()) return -1;
    const auto startsWith = [&](const std::pair<Text, int>& e) { return e.first.compare(0, reference.size(), reference) == 0; };
    const auto lo = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<Text, int>{reference, INT32_MIN});
    const auto hi = std::partition_point(lo, sorted_.end(), startsWith);
    int best = INT32_MAX;
    for (std::size_t l = size_ + (lo - sorted_.begin()), r = size_ + (hi - sorted_.begin()); l < r; l /= 2, r /= 2) {
      if (l & 1) best = std::min(best, minimum_[l++]);
      if (r & 1) best = std::min(best, minimum_[--r]);
    }
    return best == INT32_MAX ? -1 : best;
  }

 private:
  std::vector<std::pair<Text, int>> sorted_;
  std::vector<int> minimum_;
  std::size_t size_ = 1;
};

}  // namespace

bool TJwwData::ReadImageSection(TBinaryReader& in) {
  BindImageInit();
  if (!BindImageExp && !BindImageExr) return false;
  // A section cut short is a damaged drawing: written back, it would hold fewer images
  // or fewer bytes of one than its source, and the conversion would pass for complete.
  const auto damaged = [&](const std::string& what) {
    SetLastError(TFailureKind::FileIO, "image section at byte " + std::to_string(in.Position()) + ": " + what);
    throw EInOutError(TFailureKind::FileIO);
  };
  std::int32_t count = 0;
  if (!in.ReadI32(count)) damaged("no image count");
  if (count <= 0) return true;
  // Every entry takes at least a name byte and a size; room is made only for what the
  // bytes left could hold.
  BindImage.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, in.BytesLeft() / 5 + 1)));
  std::array<std::uint8_t, kCopyBlock> block;
  std::set<Text> namesCopied;  // upper-cased
  for (std::int32_t k = 0; k < count; ++k) {
    if (in.AtEnd()) damaged("the data ends after " + std::to_string(k) + " of " + std::to_string(count) + " images");
    TBindImageType image;
    bool complete = false;
    image.Fname = ReadArchiveString(in, complete);  // as the texts that show it name it
    if (!complete || !in.ReadI32(image.Fsize)) damaged("the data ends inside an image entry");
    BindImage.push_back(image);
    BindImageN = static_cast<std::int32_t>(BindImage.size());
    if (image.Fsize <= 0) continue;
    const std::uint64_t size = static_cast<std::uint64_t>(image.Fsize);
    if (size > in.BytesLeft())
      damaged("image of " + std::to_string(size) + " bytes, " + std::to_string(in.BytesLeft()) + " left");
    platform::TNewFile file;
    // A second image of one name would replace the first one's work file.
    if (!BindImageExp || !IsPlainFileName(image.Fname) || BindImageFolder.empty() ||
        !namesCopied.insert(TextToUpper(image.Fname)).second || !file.Create(BindImageFolder + image.Fname)) {
      in.Skip(size);
      continue;
    }
    // Copy block by block; what the drawing still holds is written as far as it goes.
    std::uint64_t done = 0;
    bool ok = true;
    while (done < size) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, size - done));
      const std::size_t got = in.Read(block.data(), want);
      if (got == 0) break;
      if (!file.Write(block.data(), got)) {
        ok = false;
        break;
      }
      done += got;
    }
    ok = file.Close() && ok;
    if (!ok) {
      RemoveFile(BindImageFolder + image.Fname);
      in.Skip(size - done);
    }
  }
  return true;
}

std::vector<bool> TJwwData::ShownImages() const {
  std::vector<bool> shown(BindImage.size(), false);
  // Without images no text can show one: the texts need no look.
  if (BindImage.empty()) return shown;
  const TImageLookup lookup(BindImage, BindImageN);
  auto mark = [&](const TEntJwwMoji& moji) {
    const int i = lookup.Find(ReferenceName(moji.str));
    if (i >= 0) shown[static_cast<std::size_t>(i)] = true;
  };
  for (const TEntJwwNo& no : EntNo)
    if (no.EntType == kJwwKindMoji && no.EntNo >= 0 && no.EntNo < EntMojiN &&
        no.EntNo < static_cast<std::int32_t>(EntMoji.size()))
      mark(EntMoji[no.EntNo]);
  for (const TEntJwwBlockDef& def : EntBlockDef)
    for (const TEntJwwNo& no : def.mNo)
      if (no.EntType == kJwwKindMoji && no.EntNo >= 0 && no.EntNo < def.mMojiN &&
          no.EntNo < static_cast<std::int32_t>(def.mMoji.size()))
        mark(def.mMoji[no.EntNo]);
  return shown;
}

std::vector<int> TJwwData::ImagesNotWrittenBack() const {
  const std::vector<bool> shown = ShownImages();
  std::vector<int> lost;
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i] && !IsPlainFileName(BindImage[i].Fname)) lost.push_back(static_cast<int>(i));
  return lost;
}

int TJwwData::ImageOfRepeatedName() const {
  std::set<Text> seen;  // upper-cased
  for (int i = 0; i < BindImageN && i < static_cast<int>(BindImage.size()); ++i) {
    const Text& name = BindImage[i].Fname;
    if (IsPlainFileName(name) && !seen.insert(TextToUpper(name)).second) return i;
  }
  return -1;
}

void TJwwData::WriteImageSection(TBinaryWriter& out) {
  const std::vector<bool> shown = ShownImages();
  for (std::size_t i = 0; i < BindImage.size(); ++i)
    BindImage[i].exf = shown[i] && IsPlainFileName(BindImage[i].Fname);
  std::int32_t count = 0;
  for (auto& image : BindImage) {
    if (image.exf && (BindImageFolder.empty() || !IsFile(BindImageFolder + image.Fname))) image.exf = false;
    if (!BindImageExp && !BindImageExr) image.exf = false;
    if (image.exf) ++count;
  }
  out.WriteI32(count);
  std::array<std::uint8_t, kCopyBlock * 32> block;
  for (const auto& image : BindImage) {
    if (!image.exf) continue;
    const Text path = BindImageFolder + image.Fname;
    TFileSource source(path);  // throws when it cannot be opened
    // The size field is signed 32-bit: a larger file cannot be stored, and the drawing
    // must never say a size that its bytes do not have.
    if (source.Size() > 0x7FFFFFFFu) throw EInOutError(TFailureKind::FileIO);
    WriteArchiveString(out, image.Fname);
    out.WriteI32(static_cast<std::int32_t>(source.Size()));
    std::uint64_t done = 0;
    while (done < source.Size()) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), source.Size() - done));
      const std::size_t got = source.ReadSome(block.data(), want);
      if (got == 0) throw EInOutError(TFailureKind::FileIO);  // the file shrank while it was copied
      out.Write(block.data(), got);
      done += got;
    }
  }
}

void TJwwData::BindImageDeleteGzFile() {
  if (BindImageFolder.empty()) return;  // never a file of the current folder
  for (const auto& image : BindImage) {
    if (!IsPlainFileName(image.Fname)) continue;
    if (LowerExtOf(TextToLower(image.Fname)) != u".gz") continue;
    const Text path = BindImageFolder + image.Fname;
    if (IsFile(path)) RemoveFile(path);
  }
}

void TJwwData::BindImageDeleteNonGzFile() {
  if (BindImageFolder.empty()) return;
  for (const auto& image : BindImage) {
    if (!IsPlainFileName(image.Fname)) continue;
    Text name = image.Fname;
    if (LowerExtOf(TextToLower(name)) == u".gz") name = ChangeExtOf(name, u"");
    const Text path = BindImageFolder + name;
    if (IsFile(path)) RemoveFile(path);
  }
}

}  // namespace veltrano
