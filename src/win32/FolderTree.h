// The folder tree: the explorer's places at the top (the desktop, the user's folder,
// documents, the drives) with the system's icons, each branch filled when it first opens.
// SelectFolder is the selected folder's path, or empty.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "desktop/FolderTreeModel.h"
#include "util/TextUtils.h"

namespace veltrano::win32 {

class TFolderTree {
 public:
  // Creates the TreeView as a child of `parent` with the control number `id`.
  TFolderTree(HWND parent, int id);
  HWND Handle() const { return hwnd_; }
  Text SelectFolder() const;
  // Opens the branches down to `folder` and selects it; a folder not in the tree selects nothing.
  void SetSelectFolder(const Text& folder);
  const std::vector<TPlace>& Places() const { return places_; }
  // The parent forwards the tree's notifications here.
  void Notify(NMHDR* header);
  // Reads a shown folder's subfolders again (made, removed or renamed since), keeping the
  // branches that stay; F5 does it for the selected folder, a change on disk for every open
  // one: the watcher's thread posts kFolderChanged (wParam: the folder's number) to the parent,
  // which hands it to FolderChanged.
  void Refresh(const Text& folder);
  void RefreshSelected();  // F5: the chosen folder
  // Whether the tree shows the folder among the branches it has read (nothing read from disk).
  bool Shows(const Text& folder) const { return ShownItem(folder) != nullptr; }
  static constexpr UINT kFolderChanged = WM_APP + 2;
  void FolderChanged(int index);
  ~TFolderTree();
  TFolderTree(const TFolderTree&) = delete;
  TFolderTree& operator=(const TFolderTree&) = delete;
  // `folder` with backslashes only, none doubled after the first two.
  static Text Normalized(const Text& folder);

 private:
  HTREEITEM AddItem(HTREEITEM parent, const Text& label, const Text& path, int icon, int openIcon,
                    HTREEITEM after = TVI_LAST);
  void Fill(HTREEITEM item);
  const Text* PathOf(HTREEITEM item) const;
  int IndexOf(HTREEITEM item) const;
  void Reread(HTREEITEM item);
  void SetHasChildren(HTREEITEM item, bool children);
  void Forget(HTREEITEM item);  // an item about to go, with its branch
  HTREEITEM ShownItem(const Text& folder) const;  // filled branches only; nothing read from disk
  void Watch(int index, bool on);
  HWND hwnd_;
  std::vector<std::unique_ptr<Text>> paths_;  // the items' paths, by their lParam (null once removed)
  std::vector<HTREEITEM> items_;
  std::vector<bool> filled_;
  bool chosen_ = false;
  bool selecting_ = false;  // the selection is the user's or SetSelectFolder's, not the control's own
  class TWatcher;
  std::unique_ptr<TWatcher> watcher_;
  std::vector<TPlace> places_;
  int folderIcon_ = 0, openFolderIcon_ = 0;  // in the system's image list
};

}  // namespace veltrano::win32
