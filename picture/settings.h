#pragma once
// The picture saver's settings keys, shared by its window and its dialog.
#include <string>

#include "picture/program.h"
#include "platform/vcl/inifiles.h"

namespace torveka {

// The program's key prefix, a hyphen and the setting's name.
inline const std::string kPrefix = TheProgram().key_prefix;
inline const std::string kTrailsKey = kPrefix + "-Trails";
inline const std::string kDirectoryKey = kPrefix + "-Directory";
inline const std::string kDelayKey = kPrefix + "-Chg Delay";
inline const std::string kMoveKey = kPrefix + "-Move";

// The stored picture folder, by default the suite's folder with "bitmaps"
// appended. A text over 255 characters names no folder: it raises
// "Invalid filename" rather than being used cut.
std::string PictureFolder(const vcl::TIniFile& ini);

}  // namespace torveka
