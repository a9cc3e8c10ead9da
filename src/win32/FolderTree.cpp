#include "win32/FolderTree.h"

#include <commctrl.h>

#include "desktop/FolderTreeModel.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

Text WithSlash(Text path) {
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path;
}

}  // namespace

TFolderTree::TFolderTree(HWND parent, int id) {
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_SHOWSELALWAYS,
                          0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  wchar_t profile[MAX_PATH];
  if (GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH) > 0) {
    const Text path(reinterpret_cast<const char16_t*>(profile));
    AddItem(TVI_ROOT, path, path);
  }
  wchar_t drives[512];
  const DWORD length = GetLogicalDriveStringsW(511, drives);
  for (const wchar_t* d = drives; length > 0 && length < 512 && *d; d += wcslen(d) + 1) {
    Text drive(reinterpret_cast<const char16_t*>(d));
    if (!drive.empty() && drive.back() == u'\\') drive.pop_back();  // "C:"
    AddItem(TVI_ROOT, drive, drive);
  }
}

HTREEITEM TFolderTree::AddItem(HTREEITEM parent, const Text& label, const Text& path) {
  paths_.push_back(std::make_unique<Text>(path));
  filled_.push_back(false);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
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
    HTREEITEM child = AddItem(item, folder.Name, folder.Path);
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
  const Text wanted = TextToUpper(WithSlash(Normalized(folder)));
  // Walks down from the roots through the item whose path begins the wanted one.
  HTREEITEM level = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM best = nullptr;
  while (level) {
    HTREEITEM next = nullptr;
    for (HTREEITEM item = level; item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
      const Text* path = PathOf(item);
      if (!path) continue;
      const Text prefix = TextToUpper(WithSlash(*path));
      if (wanted.compare(0, prefix.size(), prefix) == 0) {
        best = item;
        if (prefix.size() < wanted.size()) {
          Fill(item);
          SendMessageW(hwnd_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
          next = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        }
        break;
      }
    }
    if (best && PathOf(best) && TextToUpper(WithSlash(*PathOf(best))) == wanted) break;
    level = next;
  }
  if (best && TextToUpper(WithSlash(*PathOf(best))) == wanted)
    SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(best));
}

}  // namespace veltrano::win32
