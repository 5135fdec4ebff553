#pragma once
// The folder list, file list and drive box over the DOS drive mapping.
#include <string>
#include <vector>

#include "platform/vcl/controls.h"

namespace vcl {

class TFileListBox;
class TDriveComboBox;

class TDirectoryListBox : public TCustomListBox {
 public:
  explicit TDirectoryListBox(TComponent* owner);
  // The current folder: full DOS path with drive letter, lower case.
  const std::string& Directory() const { return m_directory; }
  // Empty or equal (without regard to case): nothing. A missing drive
  // raises "Invalid drive", a missing folder "Invalid filename", changing
  // nothing. Otherwise: drive box, rebuild, file list, then OnChange.
  void SetDirectory(const std::string& path);
  char Drive() const;
  // Opening an entry sets the folder to it in the same way.
  void Open(int index) override;
  TFileListBox* FileList = nullptr;
  TDriveComboBox* DriveCombo = nullptr;  // set by the drive box's DirList
  TNotifyEvent OnChange;
  void SetProperty(const PropertyDesc& p, TForm& root) override;
  void Loaded() override;

 private:
  void Rebuild();
  std::string m_directory;
  std::string m_pending_file_list;
};

class TFileListBox : public TCustomListBox {
 public:
  explicit TFileListBox(TComponent* owner);
  std::string Mask = "*.*";
  const std::string& Directory() const { return m_directory; }
  // The folder to list; read from disk at the next use of the list.
  void SetDirectory(const std::string& dos_path);
  int Count();
  // The full path of the selected item: folder, a separator unless the
  // folder ends in one, and the name.
  std::string FileName();
  void SetItemIndex(int i) override;
  void SetProperty(const PropertyDesc& p, TForm& root) override;
  // At most this many names are kept, so a 16-bit index stays valid.
  static constexpr int kMaxItems = 32767;

 private:
  void Refresh();
  std::string m_directory;
  std::string m_listed_mask;  // the mask of the last reading
  bool m_stale = true;
};

class TDriveComboBox : public TCustomComboBox {
 public:
  explicit TDriveComboBox(TComponent* owner);
  char Drive() const { return m_drive; }
  // Set by the folder list when its drive changes; raises nothing.
  void SetDrive(char d);
  // The user chose a drive: that drive's current folder becomes the folder
  // list's current folder (its errors raise as there).
  void Choose(int index) override;
  TDirectoryListBox* DirList = nullptr;
  void SetProperty(const PropertyDesc& p, TForm& root) override;
  void Loaded() override;

 private:
  char m_drive = 'c';
  std::string m_pending_dir_list;
};

}  // namespace vcl
