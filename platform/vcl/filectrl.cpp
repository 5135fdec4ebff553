/*
 * Implements linked lists of drives, folders and files over DOS-style paths. A choice in the drive
 * box asks the folder list to move; the folder list checks the path, makes it the program's
 * current folder, then updates the drive box and the file list before firing OnChange. Links
 * arrive from the form's description as names and become pointers in Loaded. The file list puts
 * off reading a folder while it is hidden, so its accessors call Refresh first.
 */
#include "platform/vcl/filectrl.h"

#include <algorithm>

#include "platform/vcl/forms.h"
#include "platform/win/ascii.h"
#include "platform/win/dospath.h"

namespace vcl {

namespace {

std::string StartFolder() {
  try {
    return win::CurrentDosFolder();
  } catch (const std::exception&) {
    return std::string();  // no drive at all: the list stays empty
  }
}

// "c:\a\b" -> {"c:\", "a", "b"}.
std::vector<std::string> Levels(const std::string& dos) {
  std::vector<std::string> levels;
  // Too short to hold a drive and colon, which includes the empty string from StartFolder.
  // Repeated or trailing backslashes add no level, so "c:\" gives just {"c:\"}.
  if (dos.size() < 2) return levels;
  levels.push_back(dos.substr(0, 2) + "\\");
  std::size_t at = 2;
  while (at < dos.size()) {
    if (dos[at] == '\\') {
      ++at;
      continue;
    }
    std::size_t end = dos.find('\\', at);
    if (end == std::string::npos) end = dos.size();
    levels.push_back(dos.substr(at, end - at));
    at = end;
  }
  return levels;
}

std::string Join(const std::string& folder, const std::string& name) {
  // Only a root ends in a backslash already: "c:\" and "a" give "c:\a", and "c:\a" and "b" give
  // "c:\a\b".
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// A missing owner, an unknown name and a component of another type all end in the same read error,
// so callers never get null.
template <class T>
T* FindLinked(TComponent* owner, const std::string& name, const char* what) {
  T* found = owner ? dynamic_cast<T*>(owner->FindComponent(name)) : nullptr;
  if (!found) throw win::EReadError(std::string("Invalid ") + what + " " + name);
  return found;
}

// The one static object registers the classes during static initialisation, whose order across
// source files is not fixed.
struct Registration {
  Registration() {
    RegisterClass("TDirectoryListBox", [](TComponent* o) { return std::make_unique<TDirectoryListBox>(o); });
    RegisterClass("TFileListBox", [](TComponent* o) { return std::make_unique<TFileListBox>(o); });
    RegisterClass("TDriveComboBox", [](TComponent* o) { return std::make_unique<TDriveComboBox>(o); });
  }
} registration;

}  // namespace

// --- TDirectoryListBox ---

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TCustomListBox(owner) {
  SetTabStop(true);
  m_directory = StartFolder();
  Rebuild();
}

char TDirectoryListBox::Drive() const { return m_directory.empty() ? 'c' : win::LowerAscii(m_directory[0]); }

void TDirectoryListBox::SetDirectory(const std::string& path) {
  // Case is ignored, so choosing the folder already shown neither reads it again nor fires
  // OnChange.
  if (path.empty() || win::SameAscii(path, m_directory)) return;
  // Resolving checks drive and every folder on the way without touching
  // the program's current folder, so a failure changes nothing.
  win::DosResolved r = win::ResolveDosFolder(path);
  if (!r.ok()) throw win::EInOutError(win::DosErrorMessage(r.error));
  win::SetCurrentDosFolder(r.dos);
  m_directory = r.dos;
  // Drive() is taken from m_directory, so this must follow the assignment above. SetDrive does not
  // call back into this list.
  if (DriveCombo && DriveCombo->Drive() != Drive()) DriveCombo->SetDrive(Drive());
  Rebuild();
  if (FileList) FileList->SetDirectory(m_directory);
  // Fired last, so a handler finds the drive box and the file list already on the new folder.
  if (OnChange) OnChange(this);
}

// The list shows the path's levels, then the subfolders of the last one. For "c:\a\b" the
// selection is 2, the entry "b"; with no folder it is -1. The levels count towards kMaxItems.
void TDirectoryListBox::Rebuild() {
  std::vector<std::string> levels = Levels(m_directory);
  m_items = levels;
  m_item_index = int(levels.size()) - 1;
  if (!m_directory.empty()) {
    win::DosListing listing = win::ListDosFolder(m_directory);
    for (const std::string& name : listing.folders) {
      if (int(m_items.size()) >= TFileListBox::kMaxItems) break;
      m_items.push_back(name);
    }
  }
  Changed();
}

void TDirectoryListBox::Open(int index) {
  // SetDirectory throws when the folder can't be entered, and UserAction passes that to the error
  // box.
  UserAction([&] {
    std::vector<std::string> levels = Levels(m_directory);
    if (index < 0 || index >= int(m_items.size())) return;
    std::string target;
    // An index among the levels goes up or stays, any later one goes down. In "c:\a\b" with a
    // subfolder "x", index 1 gives "c:\a" and index 3 gives "c:\a\b\x".
    if (index < int(levels.size())) {
      target = levels[0];
      for (int i = 1; i <= index; ++i) target = Join(target, levels[std::size_t(i)]);
    } else {
      target = Join(m_directory, m_items[std::size_t(index)]);
    }
    SetDirectory(target);
  });
}

void TDirectoryListBox::SetProperty(const PropertyDesc& p, TForm& root) {
  // Only the name is kept, because the file list may come later in the description; Loaded looks
  // it up.
  if (p.name == "FileList") m_pending_file_list = AsIdent(p);
  else if (p.name == "OnChange") root.BindEvent(OnChange, p);
  else TCustomListBox::SetProperty(p, root);
}

void TDirectoryListBox::Loaded() {
  if (m_pending_file_list.empty()) return;
  FileList = FindLinked<TFileListBox>(Owner(), m_pending_file_list, "FileList");
  m_pending_file_list.clear();
  // A linked file list starts on the folder shown here.
  FileList->SetDirectory(m_directory);
}

// --- TFileListBox ---

TFileListBox::TFileListBox(TComponent* owner) : TCustomListBox(owner) {
  SetTabStop(true);
  m_directory = StartFolder();
}

// Takes the path as it is, with no check. Setting the same folder again still marks the list
// stale, and that forces a fresh read.
void TFileListBox::SetDirectory(const std::string& dos_path) {
  m_directory = dos_path;
  m_stale = true;
  m_items.clear();
  m_item_index = -1;
  // A list that is shown must show its names; a hidden one reads the
  // folder when it is first used.
  if (Visible()) Refresh();
  Changed();
}

void TFileListBox::Refresh() {
  // Code can assign Mask directly, so the mask of the last listing is compared here as well.
  if (!m_stale && Mask == m_listed_mask) return;
  m_stale = false;
  m_listed_mask = Mask;
  m_items.clear();
  // An index into the old names means nothing in the new ones, so a new listing drops the
  // selection.
  m_item_index = -1;
  if (m_directory.empty()) return;
  win::DosListing listing = win::ListDosFolder(m_directory);
  for (const std::string& name : listing.files) {
    // Only names that match the mask count towards the limit.
    if (int(m_items.size()) >= kMaxItems) break;
    if (win::MatchDosMask(name, Mask)) m_items.push_back(name);
  }
}

int TFileListBox::Count() {
  Refresh();
  return int(m_items.size());
}

void TFileListBox::SetItemIndex(int i) {
  // Has to come first: a pending read resets the index to -1 and would undo the selection.
  Refresh();
  TCustomListBox::SetItemIndex(i);
}

std::string TFileListBox::FileName() {
  // If the mask has changed since the last listing, this drops the selection and the result is
  // empty.
  Refresh();
  if (m_item_index < 0 || m_item_index >= int(m_items.size())) return std::string();
  return Join(m_directory, m_items[std::size_t(m_item_index)]);
}

void TFileListBox::SetProperty(const PropertyDesc& p, TForm& root) {
  if (p.name == "Mask") {
    Mask = AsString(p);
    m_stale = true;
  } else {
    TCustomListBox::SetProperty(p, root);
  }
}

// --- TDriveComboBox ---

TDriveComboBox::TDriveComboBox(TComponent* owner) : TCustomComboBox(owner) {
  SetTabStop(true);
  std::string start = StartFolder();
  SetDrive(start.empty() ? 'c' : start[0]);
}

// The letter is not checked: one that is not in the table still becomes m_drive, with nothing
// selected.
void TDriveComboBox::SetDrive(char d) {
  m_drive = win::LowerAscii(d);
  // The table is read anew, so a drive mapped since shows up.
  m_items.clear();
  m_item_index = -1;
  for (const win::DosDrive& drive : win::DosDrives()) {
    // The entry is added on the next line, so the size before that is its index.
    if (drive.letter == m_drive) m_item_index = int(m_items.size());
    m_items.push_back(std::string(1, drive.letter) + ":");
  }
  Changed();
}

void TDriveComboBox::Choose(int index) {
  UserAction([&] {
    if (index < 0 || index >= int(m_items.size())) return;
    // Copied out because moving the folder list can call SetDrive on this box, which clears
    // m_items.
    char letter = m_items[std::size_t(index)][0];
    // The box shows the folder list's drive: it changes only when the
    // folder list could move there.
    if (DirList) DirList->SetDirectory(win::DriveCurrentDosFolder(letter));
    else SetDrive(letter);
  });
}

void TDriveComboBox::SetProperty(const PropertyDesc& p, TForm& root) {
  if (p.name == "DirList") m_pending_dir_list = AsIdent(p);
  else TWinControl::SetProperty(p, root);
}

void TDriveComboBox::Loaded() {
  if (m_pending_dir_list.empty()) return;
  DirList = FindLinked<TDirectoryListBox>(Owner(), m_pending_dir_list, "DirList");
  m_pending_dir_list.clear();
  // The link back lets the folder list move this box when it changes drive by itself.
  DirList->DriveCombo = this;
  // The folder list's drive replaces the one the constructor chose.
  SetDrive(DirList->Drive());
}

}  // namespace vcl
