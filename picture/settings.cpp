#include "picture/settings.h"

#include "frame/program.h"
#include "platform/win/dospath.h"
#include "platform/win/exceptions.h"

namespace torveka {

namespace {
constexpr std::size_t kMaxFolderText = 255;

[[noreturn]] void NoSuchFolder() {
  throw win::EInOutError(win::DosErrorMessage(win::DosError::kInvalidFilename));
}
}  // namespace

std::string PictureFolder(const vcl::TIniFile& ini) {
  std::string default_folder = ini.ReadString("Osprelle", "Directory", "c:\\") + "bitmaps";
  std::string folder;
  switch (ini.ReadStored(frame::kSection, kDirectoryKey, folder)) {
    case win::Stored::kValue: break;
    case win::Stored::kMissing: folder = default_folder; break;
    // A cut text would name another folder, and the default would take the
    // stored one's place: the stored folder is one that does not exist.
    case win::Stored::kTooLong: NoSuchFolder();
  }
  if (folder.size() > kMaxFolderText) NoSuchFolder();
  return folder;
}

}  // namespace torveka
