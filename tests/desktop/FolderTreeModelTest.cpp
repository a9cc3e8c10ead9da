// The top of the folder tree: which places, in which order, which one a first start lists,
// and under which place a folder is shown. The file system is a set of folders here.
#include <gtest/gtest.h>

#include <set>

#include "desktop/FolderTreeModel.h"

using namespace veltrano;
using platform::TVolume;
using platform::TVolumeKind;

namespace {

// The set is moved into the returned function, which therefore owns it and can outlive the
// caller's copy. Paths are compared as exact text: "/home/taro/" is not found when only
// "/home/taro" was put in.
std::function<bool(const Text&)> Holding(std::set<Text> folders) {
  return [folders = std::move(folders)](const Text& path) { return folders.count(path) > 0; };
}

// "name|path" of each place, in order.
std::vector<Text> Shown(const std::vector<TPlace>& places) {
  std::vector<Text> shown;
  for (const TPlace& place : places) shown.push_back(place.Name + u"|" + place.Path);
  return shown;
}

TPlaceFacts PosixFacts() {
  TPlaceFacts facts;
  facts.User = {u"/home/taro", u"/home/taro/デスクトップ", u"/home/taro/Documents"};
  // The volumes are deliberately out of name order, and "gone" has no folder in kPosixFolders, so
  // both the sorting and the leaving out can be seen in the result.
  facts.Volumes = {{u"/media/taro/USB", u"USB", TVolumeKind::Removable},
                   {u"/mnt/nas", u"nas", TVolumeKind::Network},
                   {u"/run/media/taro/CD", u"CD", TVolumeKind::Optical},
                   {u"/media/taro/gone", u"gone", TVolumeKind::Removable}};
  return facts;
}

const std::set<Text> kPosixFolders = {u"/home/taro",         u"/home/taro/デスクトップ", u"/home/taro/Documents",
                                      u"/media/taro/USB",    u"/mnt/nas",                 u"/run/media/taro/CD", u"/"};

}  // namespace

TEST(FolderTreePlaces, PosixHomeAndTheUserFoldersComeFirstThenTheVolumesByNameThenTheWholeFileSystem) {
  const std::vector<TPlace> places = TopPlaces(PosixFacts(), Holding(kPosixFolders));
  // The volume names are ordered without regard to letter case. By plain character codes "USB"
  // would come before "nas", since capitals have the lower codes.
  EXPECT_EQ(Shown(places), (std::vector<Text>{u"ホーム|/home/taro", u"デスクトップ|/home/taro/デスクトップ",
                                              u"ドキュメント|/home/taro/Documents", u"CD|/run/media/taro/CD",
                                              u"nas|/mnt/nas", u"USB|/media/taro/USB", u"ファイルシステム|/"}))
      << "a volume that is not mounted any more is left out";
  std::vector<TPlaceKind> kinds;
  for (const TPlace& place : places) kinds.push_back(place.Kind);
  EXPECT_EQ(kinds, (std::vector<TPlaceKind>{TPlaceKind::Home, TPlaceKind::Desktop, TPlaceKind::Documents, TPlaceKind::Volume,
                                            TPlaceKind::Volume, TPlaceKind::Volume, TPlaceKind::FileSystem}));
  // Home, desktop and documents take places 0 to 2, so the sorted volumes start at 3 with the CD.
  EXPECT_EQ(places[3].Volume, TVolumeKind::Optical);
  EXPECT_EQ(places[4].Volume, TVolumeKind::Network);
  EXPECT_EQ(FirstStartFolder(places), u"/home/taro");
}

TEST(FolderTreePlaces, UserFoldersThatAreMissingOrRepeatAnEarlierPlaceAreLeftOut) {
  struct TCase {
    const char* what;
    platform::TUserFolders user;
    std::vector<Text> expected;
  };
  // Two spellings of one folder count as the same place: "/home/taro/" repeats home, and
  // "/home/taro//デスクトップ" repeats the desktop. The earlier place in the order home, desktop,
  // documents is the one that stays.
  const TCase cases[] = {
      {"no desktop folder", {u"/home/taro", u"/home/taro/Desktop", u"/home/taro/Documents"},
       {u"ホーム|/home/taro", u"ドキュメント|/home/taro/Documents"}},
      {"desktop and documents set to home, as user-dirs does to turn them off", {u"/home/taro", u"/home/taro/", u"/home/taro"},
       {u"ホーム|/home/taro"}},
      {"documents on the desktop's folder", {u"/home/taro", u"/home/taro/デスクトップ", u"/home/taro//デスクトップ"},
       {u"ホーム|/home/taro", u"デスクトップ|/home/taro/デスクトップ"}},
      {"no documents folder named", {u"/home/taro", u"/home/taro/デスクトップ", u""},
       {u"ホーム|/home/taro", u"デスクトップ|/home/taro/デスクトップ"}},
      {"no home", {u"", u"/home/taro/デスクトップ", u""}, {u"デスクトップ|/home/taro/デスクトップ"}},
      {"a home that does not exist", {u"/home/nobody", u"", u""}, {}},
  };
  for (const TCase& c : cases) {
    TPlaceFacts facts;
    facts.User = c.user;
    std::vector<Text> expected = c.expected;
    // The root of the file system ends the list in every case, even when no user folder is left,
    // so the table leaves it out and it is added here.
    expected.push_back(u"ファイルシステム|/");
    const std::vector<TPlace> places = TopPlaces(facts, Holding(kPosixFolders));
    EXPECT_EQ(Shown(places), expected) << c.what;
    // Only an existing home is offered for a first start. With the desktop as the only user folder
    // the answer is still empty, and the desktop is not taken instead.
    EXPECT_EQ(FirstStartFolder(places), c.user.Home == u"/home/taro" ? u"/home/taro" : u"") << c.what;
  }
}

TEST(FolderTreePlaces, WindowsTheDesktopTheUsersFolderDocumentsThenTheDrives) {
  TPlaceFacts facts;
  facts.WindowsLayout = true;
  facts.User = {u"C:/Users/taro", u"C:/Users/taro/Desktop", u"C:/Users/taro/Documents"};
  // A volume without a label gets a name from its kind, and the drive letter follows in both
  // cases: "ローカル ディスク (C:)" but "DATA (D:)". Sorted by name, DATA would come before C:, so the
  // expected order shows that Windows drives are not sorted.
  facts.Volumes = {{u"C:/", u"", TVolumeKind::Fixed},     {u"D:/", u"DATA", TVolumeKind::Fixed},
                   {u"E:/", u"", TVolumeKind::Removable}, {u"F:/", u"", TVolumeKind::Optical},
                   {u"Z:/", u"", TVolumeKind::Network},   {u"Y:/", u"", TVolumeKind::Network}};
  std::set<Text> folders = {u"C:/Users/taro", u"C:/Users/taro/Desktop", u"C:/Users/taro/Documents"};
  // Y: is missing from this set on purpose; it is the drive that cannot be reached.
  for (const char16_t* drive : {u"C:/", u"D:/", u"E:/", u"F:/", u"Z:/"}) folders.insert(drive);
  const std::vector<TPlace> places = TopPlaces(facts, Holding(folders));
  // The desktop comes before the user's folder here, the other way round than on POSIX, and the
  // user's folder is named by the last part of its path.
  EXPECT_EQ(Shown(places),
            (std::vector<Text>{u"デスクトップ|C:/Users/taro/Desktop", u"taro|C:/Users/taro", u"ドキュメント|C:/Users/taro/Documents",
                               u"ローカル ディスク (C:)|C:/", u"DATA (D:)|D:/", u"リムーバブル ディスク (E:)|E:/",
                               u"CD/DVD ドライブ (F:)|F:/", u"ネットワーク ドライブ (Z:)|Z:/"}))
      << "drives in the system's order, one that cannot be reached left out, and no top of a file system";
  // The user's own folder is chosen although it stands second, so the choice goes by the kind of
  // place and not by position.
  EXPECT_EQ(FirstStartFolder(places), u"C:/Users/taro");
}

TEST(FolderTreePlaces, AFolderIsShownUnderThePlaceThatHoldsItMostClosely) {
  // These places overlap: the desktop lies inside home, and every absolute path lies under "/".
  // For "/home/taro/デスクトップ/a" places 0, 1 and 3 would all fit, and the closest, 1, is expected.
  // Steps holds the names to open from that place downwards; Top is -1 when no place holds the
  // folder.
  const std::vector<Text> tops = {u"/home/taro", u"/home/taro/デスクトップ", u"/media/taro/USB", u"/"};
  struct TCase {
    Text folder;
    int top;
    std::vector<Text> steps;
  };
  const TCase cases[] = {
      {u"/home/taro/図面/2024", 0, {u"図面", u"2024"}},
      {u"/home/taro", 0, {}},
      {u"/home/taro/", 0, {}},
      {u"//home//taro/./図面", 0, {u"図面"}},
      {u"/home/taro/デスクトップ/a", 1, {u"a"}},
      {u"/home/taro2/a", 3, {u"home", u"taro2", u"a"}},  // a name that merely begins like home's
      {u"/media/taro/USB/plans", 2, {u"plans"}},
      {u"/", 3, {}},
      {u"/home/\xDC90\xDC7D", 3, {u"home", u"\xDC90\xDC7D"}},  // bytes that are not UTF-8 kept as they are
      {u"relative/a", -1, {}},
      {u"", -1, {}},
  };
  for (const TCase& c : cases) {
    const TTreeRoute route = RouteTo(tops, c.folder);
    EXPECT_EQ(route.Top, c.top) << ToUtf8(c.folder);
    EXPECT_EQ(route.Steps, c.steps) << ToUtf8(c.folder);
  }
  // Windows names a folder whatever the letter case.
  const TTreeRoute upper = RouteTo(tops, u"/HOME/taro/x");
  // Where letter case counts, "/HOME/taro/x" is in neither home nor desktop and falls to the root
  // at index 3.
  EXPECT_EQ(upper.Top, platform::IsWindows() ? 0 : 3);
}

// A branch follows its folder: applying the changes to what is shown gives what is there now,
// and the folders that stay keep their items (they are never removed and inserted again).
TEST(FolderTreeChanges, ApplyingTheChangesGivesTheFoldersThereNowKeepingTheOnesThatStay) {
  struct Case {
    const char* what;
    std::vector<Text> shown, now;
    std::size_t removed, added;
  };
  // A rename is one removal and one addition, as the items are known by name alone: b goes and z
  // comes. A change of letter case counts as a rename as well.
  const Case cases[] = {
      {"nothing changed", {u"a", u"b"}, {u"a", u"b"}, 0, 0},
      {"made", {u"a", u"c"}, {u"a", u"b", u"c", u"d"}, 0, 2},
      {"made in an empty folder", {}, {u"x", u"y"}, 0, 2},
      {"removed", {u"a", u"b", u"c"}, {u"b"}, 2, 0},
      {"renamed", {u"a", u"b", u"c"}, {u"a", u"c", u"z"}, 1, 1},
      {"renamed in letter case only", {u"Plan"}, {u"plan"}, 1, 1},
      {"all replaced", {u"a", u"b"}, {u"c"}, 2, 1},
  };
  for (const Case& c : cases) {
    std::vector<TSubFolder> now;
    for (const Text& name : c.now) now.push_back({name, u"/top/" + name});
    const TSubFolderChanges changes = SubFolderChanges(c.shown, now);
    EXPECT_EQ(changes.Removed.size(), c.removed) << c.what;
    EXPECT_EQ(changes.Added.size(), c.added) << c.what;
    EXPECT_EQ(changes.Empty(), c.removed + c.added == 0) << c.what;
    // This list plays the part of the tree view. Removed holds positions in the list as first
    // shown, which stay right only if the highest is taken out first: for a, b, c becoming b,
    // position 2 goes and then 0. In the other order, c would have moved to 1 before its turn.
    std::vector<Text> tree = c.shown;
    std::size_t last = tree.size();
    for (std::size_t index : changes.Removed) {
      ASSERT_LT(index, last) << c.what << ": highest first";
      last = index;
      tree.erase(tree.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // An added folder's index counts in the list as it stands when its turn comes, after the
    // removals and the earlier additions. It may equal the size, which puts the folder at the end.
    for (const auto& [index, folder] : changes.Added) {
      ASSERT_LE(index, tree.size()) << c.what;
      EXPECT_EQ(folder.Path, u"/top/" + folder.Name) << c.what;
      tree.insert(tree.begin() + static_cast<std::ptrdiff_t>(index), folder.Name);
    }
    EXPECT_EQ(tree, c.now) << c.what;
  }
}
