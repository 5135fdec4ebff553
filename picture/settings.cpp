#include "picture/settings.h"

#include "frame/program.h"
#include "platform/win/dospath.h"
#include "platform/win/exceptions.h"

namespace torveka {

namespace {
constexpr std::size_t kMaxFolderText = 255;
// No stored text can hold a line break, so this default tells a missing
// key from an empty value.
const std::string kMissing = "\n";
}  // namespace

std::string PictureFolder(const vcl::TIniFile& ini) {
  std::string default_folder = ini.ReadString("Osprelle", "Directory", "c:\\") + "bitmaps";
  std::string folder = ini.ReadString(frame::kSection, kDirectoryKey, kMissing);
  if (folder == kMissing) folder = default_folder;
  if (folder.size() > kMaxFolderText)
    throw win::EInOutError(win::DosErrorMessage(win::DosError::kInvalidFilename));
  return folder;
}

}  // namespace torveka
