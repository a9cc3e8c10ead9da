#include "win32/FolderTree.h"

#include <commctrl.h>
#include <shellapi.h>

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

TFolderTree::TFolderTree(HWND parent, int id) {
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
    const DWORD attributes = ask ? 0 : FILE_ATTRIBUTE_DIRECTORY;
    const UINT flags = ask ? 0 : SHGFI_USEFILEATTRIBUTES;
    AddItem(TVI_ROOT, place.Name, place.Path, SystemIcon(place.Path, attributes, flags, folderIcon_),
            SystemIcon(place.Path, attributes, flags | SHGFI_OPENICON, openFolderIcon_));
  }
}

HTREEITEM TFolderTree::AddItem(HTREEITEM parent, const Text& label, const Text& path, int icon, int openIcon) {
  paths_.push_back(std::make_unique<Text>(path));
  filled_.push_back(false);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.iImage = icon;
  insert.item.iSelectedImage = openIcon;
  insert.item.pszText = const_cast<wchar_t*>(W(label));
  insert.item.lParam = static_cast<LPARAM>(paths_.size() - 1);
  insert.item.cChildren = 1;  // decided when the branch first opens
  return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

const Text* TFolderTree::PathOf(HTREEITEM item) const {
  if (!item) return nullptr;
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
  const auto index = static_cast<std::size_t>(tv.lParam);
  return index < paths_.size() ? paths_[index].get() : nullptr;
}

void TFolderTree::Fill(HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return;
  const auto index = static_cast<std::size_t>(tv.lParam);
  if (index >= paths_.size() || filled_[index]) return;
  filled_[index] = true;
  const std::vector<TSubFolder> folders = SubFolders(*paths_[index]);
  for (const TSubFolder& folder : folders) {
    HTREEITEM child = AddItem(item, folder.Name, folder.Path, folderIcon_, openFolderIcon_);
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
  if (header->code == TVN_ITEMEXPANDINGW) {
    auto* nm = reinterpret_cast<NMTREEVIEWW*>(header);
    if (nm->action & TVE_EXPAND) Fill(nm->itemNew.hItem);
  }
}

Text TFolderTree::SelectFolder() const {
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
  for (int k = 0; k < route.Top; ++k)
    item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
  // Walks down through the child of each name, opening the branches on the way.
  for (const Text& step : route.Steps) {
    Fill(item);
    SendMessageW(hwnd_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    HTREEITEM next = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    while (next) {
      const Text* path = PathOf(next);
      if (path && SameEntryName(FileNameOf(*path), step)) break;
      next = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(next)));
    }
    if (!next) return;
    item = next;
  }
  SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

}  // namespace veltrano::win32
