#pragma once
// Whether Qt can start here: Qt aborts the process when its platform
// cannot open, so this is asked first.
#include <string>

namespace backend::qt {

// False with the reason (one line, no newline) when no display can be
// reached.
bool DisplayReachable(std::string& reason);

}  // namespace backend::qt
