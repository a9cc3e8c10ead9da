/*
 * Shows the computer's folders in a tree control that reads a branch from disk when it is first
 * needed and compares it with the disk later. An item's lParam is its index into paths_, filled_
 * and items_, which grow together; numbers are not reused, so a late message about a removed
 * folder finds a null path. Notify turns the control's notices into Fill, Reread and Watch. The
 * watcher's thread leaves the tree alone: it posts an index to the parent window, and
 * FolderChanged takes that index.
 */
#include "win32/FolderTree.h"

#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <mutex>
#include <thread>

#include "desktop/FolderTreeModel.h"
#include "util/FileUtils.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

// The index of a path's small icon in the system's image list, or `fallback`. With
// SHGFI_USEFILEATTRIBUTES, `attributes` decide without a look at the disk.
int SystemIcon(const Text& path, DWORD attributes, UINT flags, int fallback = 0) {
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(W(path), attributes, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags)) return fallback;
  return info.iIcon;
}

}  // namespace

// Waits on a change notification of each open folder on a thread of its own and posts the
// folder's number to the window; the window's thread reads the folder again.
class TFolderTree::TWatcher {
 public:
  // The event resets itself: one SetEvent ends one wait, and it stays set if the thread is not
  // waiting yet, so no request is lost. The thread starts in the body, once the members it uses
  // are ready.
  explicit TWatcher(HWND notify) : notify_(notify), wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    thread_ = std::thread([this] { Run(); });
  }
  // The order matters: stop_ is set before the event, so the woken thread sees it, and the handles
  // are closed after the join, when nothing waits on them any more.
  ~TWatcher() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    SetEvent(wake_);
    thread_.join();
    for (const auto& [index, handle] : handles_) FindCloseChangeNotification(handle);
    for (HANDLE handle : retired_) FindCloseChangeNotification(handle);
    CloseHandle(wake_);
  }
  // Asking twice for the same state changes nothing and does not wake the thread, so callers need
  // not know whether a folder is already watched.
  void Set(int index, const Text& folder, bool on) {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(index);
    if (on && found == handles_.end()) {
      // Reports direct subfolders that are made, removed or renamed, but neither files nor deeper
      // levels. If the system refuses, as it may for some network folders, the branch simply goes
      // unwatched.
      HANDLE handle = FindFirstChangeNotificationW(W(folder), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
      if (handle == INVALID_HANDLE_VALUE) return;
      handles_[index] = handle;
    } else if (!on && found != handles_.end()) {
      retired_.push_back(found->second);  // the thread may be waiting on it: it closes it
      handles_.erase(found);
    } else {
      return;
    }
    SetEvent(wake_);
  }

 private:
  void Run() {
    for (;;) {
      // Slot 0 belongs to wake_, and the -1 in `indices` keeps both lists in step. They are
      // copies, so the lock is free during the long wait and Set does not block the window.
      std::vector<HANDLE> waits{wake_};
      std::vector<int> indices{-1};
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        // This is the thread that waits, and here it does not, so closing these handles cannot
        // pull one out from under a wait.
        for (HANDLE handle : retired_) FindCloseChangeNotification(handle);
        retired_.clear();
        for (const auto& [index, handle] : handles_) {
          // One wait takes at most 64 handles, and wake_ uses one of them, which leaves room for
          // 63 folders. The map hands them out by rising index.
          if (waits.size() == MAXIMUM_WAIT_OBJECTS) break;  // the folders opened first are watched
          waits.push_back(handle);
          indices.push_back(index);
        }
      }
      const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
      const DWORD k = result - WAIT_OBJECT_0;
      if (result == WAIT_FAILED) {
        // A wait that fails returns at once, so without the pause the loop would keep a processor
        // busy.
        Sleep(100);
        continue;
      }
      // Slot 0 means that Set or the destructor has changed something: the next round reads stop_
      // and the handles anew.
      if (k == 0 || k >= waits.size()) continue;
      {
        std::lock_guard lock(mutex_);
        const auto found = handles_.find(indices[k]);
        // Between the end of the wait and the lock, the branch may have been closed, or closed and
        // opened again with a new handle. The old handle then sits in retired_, and its signal no
        // longer counts.
        if (found == handles_.end() || found->second != waits[k]) continue;
        // Armed again before the message is posted, so a change that comes while the window is
        // still reading the folder gives another message.
        FindNextChangeNotification(waits[k]);
      }
      PostMessageW(notify_, kFolderChanged, static_cast<WPARAM>(indices[k]), 0);
    }
  }

  HWND notify_;
  HANDLE wake_;
  std::mutex mutex_;
  // By the item's index in paths_. The window's thread and the watcher's both use this map,
  // retired_ and stop_, so they are touched under mutex_ as long as the thread runs.
  std::map<int, HANDLE> handles_;
  std::vector<HANDLE> retired_;
  bool stop_ = false;
  std::thread thread_;
};

// Defined here because TWatcher must be a complete type where it is destroyed. Destroying it also
// waits for its thread to end.
TFolderTree::~TFolderTree() = default;

TFolderTree::TFolderTree(HWND parent, int id) {
  watcher_ = std::make_unique<TWatcher>(parent);
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_SHOWSELALWAYS,
                          0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  // The system's image list is shared by every program: the tree shows it, never frees it.
  SHFILEINFOW info{};
  const auto images = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
      L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
  if (images) SendMessageW(hwnd_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  folderIcon_ = SystemIcon(u"folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES);
  openFolderIcon_ = SystemIcon(u"folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES | SHGFI_OPENICON);
  places_ = SystemTopPlaces();
  for (const TPlace& place : places_) {
    // A drive that may lack its medium or its server is not asked: its kind gives the icon.
    const bool ask = place.Kind != TPlaceKind::Volume || place.Volume == platform::TVolumeKind::Fixed;
    // When the shell is asked about the real path, the attributes are not used. Otherwise the path
    // is treated as some folder, and a slow or absent drive does not hold up the window.
    const DWORD attributes = ask ? 0 : FILE_ATTRIBUTE_DIRECTORY;
    const UINT flags = ask ? 0 : SHGFI_USEFILEATTRIBUTES;
    AddItem(TVI_ROOT, place.Name, place.Path, SystemIcon(place.Path, attributes, flags, folderIcon_),
            SystemIcon(place.Path, attributes, flags | SHGFI_OPENICON, openFolderIcon_));
  }
}

// Adds one entry to each of the three parallel lists, so an item's number is the same in all of
// them.
HTREEITEM TFolderTree::AddItem(HTREEITEM parent, const Text& label, const Text& path, int icon, int openIcon,
                               HTREEITEM after) {
  // Each path has an allocation of its own, so a pointer from PathOf stays good while paths_
  // grows.
  paths_.push_back(std::make_unique<Text>(path));
  filled_.push_back(false);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.iImage = icon;
  insert.item.iSelectedImage = openIcon;
  insert.item.pszText = const_cast<wchar_t*>(W(label));
  insert.item.lParam = static_cast<LPARAM>(paths_.size() - 1);
  // Claiming children gives the item its expand button without a look at the disk; Fill or
  // SetHasChildren takes the button away if there are none.
  insert.item.cChildren = 1;  // decided when the branch first opens
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  items_.push_back(item);
  return item;
}

// Gives -1 for a null item, a failed query and an item whose path Forget has dropped, so one test
// for a negative index covers all three.
int TFolderTree::IndexOf(HTREEITEM item) const {
  if (!item) return -1;
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return -1;
  const auto index = static_cast<std::size_t>(tv.lParam);
  return index < paths_.size() && paths_[index] ? static_cast<int>(index) : -1;
}

void TFolderTree::SetHasChildren(HTREEITEM item, bool children) {
  TVITEMW tv{};
  tv.mask = TVIF_CHILDREN;
  tv.hItem = item;
  tv.cChildren = children ? 1 : 0;
  SendMessageW(hwnd_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

// Needs the path to be there still, which is why Forget calls this before it drops the path.
void TFolderTree::Watch(int index, bool on) {
  if (index >= 0 && paths_[static_cast<std::size_t>(index)]) watcher_->Set(index, *paths_[static_cast<std::size_t>(index)], on);
}

// Stops the watches and drops the paths of a whole branch, children first. The items stay in the
// control, so the caller deletes them afterwards. The entries are emptied, not erased, because
// erasing would shift the numbers of later items.
void TFolderTree::Forget(HTREEITEM item) {
  for (auto child = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
       child; child = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
    Forget(child);
  const int index = IndexOf(item);
  if (index < 0) return;
  Watch(index, false);
  paths_[static_cast<std::size_t>(index)].reset();
  items_[static_cast<std::size_t>(index)] = nullptr;
}

// Changes only what differs between the tree and the disk, so subfolders that are still there keep
// their open branches and the selection.
void TFolderTree::Reread(HTREEITEM item) {
  const int index = IndexOf(item);
  if (index < 0) return;
  std::vector<HTREEITEM> children;
  std::vector<Text> shown;
  for (auto child = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
       child; child = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
    const Text* path = PathOf(child);
    children.push_back(child);
    // An item without a path still adds an empty name, so that positions in `shown` and `children`
    // match.
    shown.push_back(path ? FileNameOf(*path) : Text());
  }
  const std::vector<TSubFolder> now = SubFolders(*paths_[static_cast<std::size_t>(index)]);
  const TSubFolderChanges changes = SubFolderChanges(shown, now);
  for (std::size_t gone : changes.Removed) {
    // Must come before the deletion, since Forget finds the branch and its numbers through the
    // control.
    Forget(children[gone]);
    SendMessageW(hwnd_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(children[gone]));
    // Each removal shortens the list, so the next index must fit the list as it then is, as it
    // does when they run from last to first.
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(gone));
  }
  for (const auto& [place, folder] : changes.Added) {
    // `place` is a position in the list as built so far. With a and c shown and b to go to place
    // 1, b is inserted after children[0], which gives a, b, c.
    HTREEITEM child = AddItem(item, folder.Name, folder.Path, folderIcon_, openFolderIcon_, place == 0 ? TVI_FIRST : children[place - 1]);
    if (!HasSubFolder(folder.Path)) SetHasChildren(child, false);
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(place), child);
  }
  // Brings the expand button back when a first subfolder appears and removes it with the last one.
  SetHasChildren(item, !now.empty());
}

// Finds the item of a folder without reading the disk or opening anything; null means that the
// tree does not hold it yet.
HTREEITEM TFolderTree::ShownItem(const Text& folder) const {
  std::vector<Text> tops;
  std::vector<HTREEITEM> topItems;
  for (HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
       item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    const Text* path = PathOf(item);
    tops.push_back(path ? *path : Text());
    topItems.push_back(item);
  }
  const TTreeRoute route = RouteTo(tops, Normalized(folder));
  if (route.Top < 0) return nullptr;
  HTREEITEM item = topItems[static_cast<std::size_t>(route.Top)];
  for (const Text& step : route.Steps) {
    const int index = IndexOf(item);
    // A branch that was never filled has no child items to search.
    if (index < 0 || !filled_[static_cast<std::size_t>(index)]) return nullptr;
    HTREEITEM next = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    while (next) {
      const Text* path = PathOf(next);
      if (path && SameEntryName(FileNameOf(*path), step)) break;
      next = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(next)));
    }
    if (!next) return nullptr;
    item = next;
  }
  return item;
}

void TFolderTree::Refresh(const Text& folder) {
  HTREEITEM item = ShownItem(folder);
  const int index = IndexOf(item);
  if (index < 0) return;
  // A branch not read yet needs only the right expand button; its contents are read when it is
  // opened.
  if (filled_[static_cast<std::size_t>(index)])
    Reread(item);
  else
    SetHasChildren(item, HasSubFolder(*paths_[static_cast<std::size_t>(index)]));
}

// The message was posted earlier, so the folder may have been removed from the tree since; its
// path is then null and the call does nothing.
void TFolderTree::FolderChanged(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= paths_.size() || !paths_[static_cast<std::size_t>(index)]) return;
  if (filled_[static_cast<std::size_t>(index)]) Reread(items_[static_cast<std::size_t>(index)]);
}

// The text belongs to paths_ and is valid until Forget drops it, so do not keep the pointer across
// a Reread of a parent.
const Text* TFolderTree::PathOf(HTREEITEM item) const {
  if (!item) return nullptr;
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
  const auto index = static_cast<std::size_t>(tv.lParam);
  return index < paths_.size() ? paths_[index].get() : nullptr;  // null once removed
}

// Reads a branch once; further calls return at once, and later changes are left to Reread.
void TFolderTree::Fill(HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return;
  const auto index = static_cast<std::size_t>(tv.lParam);
  if (index >= paths_.size() || !paths_[index] || filled_[index]) return;
  // Set even if no subfolders turn up, so the next opening goes through Reread, which can find new
  // ones.
  filled_[index] = true;
  const std::vector<TSubFolder> folders = SubFolders(*paths_[index]);
  for (const TSubFolder& folder : folders) {
    HTREEITEM child = AddItem(item, folder.Name, folder.Path, folderIcon_, openFolderIcon_);
    // Each child costs one look at the disk, so that a folder without subfolders shows no expand
    // button.
    if (!HasSubFolder(folder.Path)) {
      TVITEMW none{};
      none.mask = TVIF_CHILDREN;
      none.hItem = child;
      none.cChildren = 0;
      SendMessageW(hwnd_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&none));
    }
  }
  if (folders.empty()) {
    TVITEMW none{};
    none.mask = TVIF_CHILDREN;
    none.hItem = item;
    none.cChildren = 0;
    SendMessageW(hwnd_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&none));
  }
}

void TFolderTree::Notify(NMHDR* header) {
  auto* nm = reinterpret_cast<NMTREEVIEWW*>(header);
  switch (header->code) {
    case TVN_ITEMEXPANDINGW:
      // A branch opened again is read again: folders come and go while the program runs.
      if (nm->action & TVE_EXPAND) {
        const int index = IndexOf(nm->itemNew.hItem);
        if (index >= 0 && filled_[static_cast<std::size_t>(index)])
          Reread(nm->itemNew.hItem);
        else
          Fill(nm->itemNew.hItem);
      }
      break;
    case TVN_ITEMEXPANDEDW:
      // Comes after the branch has opened or closed. A closed branch is not watched, as opening it
      // again rereads it anyway.
      if (nm->action & (TVE_EXPAND | TVE_COLLAPSE)) Watch(IndexOf(nm->itemNew.hItem), (nm->action & TVE_EXPAND) != 0);
      break;
    case TVN_SELCHANGEDW:
      // A tree that gets the focus with nothing selected selects its first item itself: no
      // choice of the user's, so the listing does not follow it.
      chosen_ = selecting_ || nm->action != TVC_UNKNOWN || nm->itemOld.hItem != nullptr;
      break;
    case TVN_KEYDOWN:
      if (reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_F5) RefreshSelected();
      break;
  }
}

void TFolderTree::RefreshSelected() {
  const Text* path = PathOf(reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CARET, 0)));
  if (path) Refresh(*path);
}

// Empty until something has been chosen, even if the control already shows a selection of its own.
Text TFolderTree::SelectFolder() const {
  if (!chosen_) return Text();
  const Text* path = PathOf(reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CARET, 0)));
  return path ? *path : Text();
}

Text TFolderTree::Normalized(const Text& folder) {
  // Either separator, and doubled ones, name the same folder.
  Text path;
  for (char16_t c : folder) {
    if (c == u'/') c = u'\\';
    if (c == u'\\' && path.size() > 1 && path.back() == u'\\') continue;
    path += c;
  }
  return path;
}

void TFolderTree::SetSelectFolder(const Text& folder) {
  if (folder.empty()) return;
  std::vector<Text> tops;
  for (HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
       item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    const Text* path = PathOf(item);
    tops.push_back(path ? *path : Text());
  }
  const TTreeRoute route = RouteTo(tops, Normalized(folder));
  if (route.Top < 0) return;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  // Goes through the roots in the same order as the loop that collected `tops`, so route.Top
  // counts to the same item.
  for (int k = 0; k < route.Top; ++k)
    item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
  // Walks down through the child of each name, opening the branches on the way.
  for (const Text& step : route.Steps) {
    // The children must exist before the branch is expanded, or there would be nothing to open and
    // no child to step into.
    Fill(item);
    SendMessageW(hwnd_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    // Asked for directly, because the control does not send its expand notices again for a branch
    // that has been opened before. If the notice did come, the second request has no effect.
    Watch(IndexOf(item), true);
    HTREEITEM next = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    while (next) {
      const Text* path = PathOf(next);
      if (path && SameEntryName(FileNameOf(*path), step)) break;
      next = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(next)));
    }
    // A name that is not on the disk ends the walk: the selection stays as it was, and the
    // branches opened so far stay open.
    if (!next) return;
    item = next;
  }
  // The selection notice arrives inside SendMessageW. The flag tells Notify that this change was
  // asked for, as with nothing selected before it would look like the control's own first choice.
  selecting_ = true;
  SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  selecting_ = false;
  // If the item was already selected no notice comes, so the choice is recorded here as well.
  chosen_ = true;
}

}  // namespace veltrano::win32
