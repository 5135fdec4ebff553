#pragma once
// The INI text model beneath the private-profile functions: finding a
// key's value in a file's text and setting it, every other byte kept.
// "[section]" lines open sections, "key=value" lines hold keys, lines
// starting with ';' are comments; names match without regard to (ASCII)
// case, blanks around names and values do not count, and the first of
// duplicate keys (across sections of the same name too) is the one read
// and replaced. A value with blanks at an end, or one that starts and ends
// with '"', is stored in quotes, which a read takes off again.
#include <optional>
#include <string>
#include <string_view>

namespace win::ini {

// Names and values the store can hold without changing the file's shape:
// no CR, LF or NUL anywhere; a section without ']'; a key that is not
// blank, holds no '=' and does not start with '[' or ';'.
bool ValidSection(std::string_view section);
bool ValidKey(std::string_view key);
bool ValidValue(std::string_view value);  // no CR, LF or NUL

// The value of key in section, unquoted; nullopt when either is missing.
std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// The text with key set to value: the first such key's line rewritten in
// place, else a line added after the section's last line that is not
// blank, else the section added at the end. New lines take the file's
// line-end style (CRLF when its first line ends so, else LF). Names and
// value must be valid.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value);

}  // namespace win::ini
