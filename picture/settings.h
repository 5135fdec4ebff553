#pragma once
// The picture saver's settings keys, shared by its window and its dialog.
#include <string>

#include "platform/vcl/inifiles.h"

namespace torveka {

inline constexpr const char* kPrefix = "Corvalen";
inline constexpr const char* kTrailsKey = "Corvalen-Trails";
inline constexpr const char* kDirectoryKey = "Corvalen-Directory";
inline constexpr const char* kDelayKey = "Corvalen-Chg Delay";
inline constexpr const char* kMoveKey = "Corvalen-Move";

// The stored picture folder, by default the suite's folder with "bitmaps"
// appended. A text over 255 characters names no folder: it raises
// "Invalid filename" rather than being used cut.
std::string PictureFolder(const vcl::TIniFile& ini);

}  // namespace torveka
