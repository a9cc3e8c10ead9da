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
  // `folder` with backslashes only, none doubled after the first two.
  static Text Normalized(const Text& folder);

 private:
  HTREEITEM AddItem(HTREEITEM parent, const Text& label, const Text& path, int icon, int openIcon);
  void Fill(HTREEITEM item);
  const Text* PathOf(HTREEITEM item) const;
  HWND hwnd_;
  std::vector<std::unique_ptr<Text>> paths_;  // the items' paths, by their lParam
  std::vector<bool> filled_;
  std::vector<TPlace> places_;
  int folderIcon_ = 0, openFolderIcon_ = 0;  // in the system's image list
};

}  // namespace veltrano::win32
