/*
 * Reads and writes typed settings through the private-profile calls, with text as the one stored
 * form. Integer and boolean reads narrow down to ReadString and then StrToIntStrict, so text that
 * fails to convert gives the caller's default. The writers all end in WriteString, the one place
 * that raises. No value is cached between calls.
 */
#include "platform/vcl/inifiles.h"

#include "platform/win/exceptions.h"
#include "platform/win/profile.h"

namespace vcl {
namespace {

// Reads and writes cut names alike, so a longer name still finds its key, and names that share
// their first 127 characters share one entry.
constexpr std::size_t kMaxName = 127;
constexpr std::size_t kMaxText = 255;

std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool StrToIntStrict(const std::string& text, std::int32_t& out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t value = 0;
  std::size_t first = i;
  if (i < text.size() && text[i] == '$') {
    first = ++i;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
      value = value * 16 + std::uint64_t(HexDigit(text[i]));
      // Testing after each digit keeps the 64-bit value from wrapping, however long the text;
      // leading zeros do not count.
      if (value > 0xFFFFFFFFu) return false;  // more than 32 significant bits
    }
    if (i == first || i != text.size()) return false;
    std::uint32_t bits = std::uint32_t(value);
    // Negation wraps as a bit pattern: "-$1" becomes 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    out = std::int32_t(bits);
    return true;
  }
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + std::uint64_t(text[i] - '0');
    // The limit is one above the largest positive value, so that "-2147483648" passes; the sign is
    // tested after the loop.
    if (value > 0x80000000u) return false;
  }
  if (i == first || i != text.size()) return false;
  if (!negative && value > 0x7FFFFFFFu) return false;
  out = negative ? std::int32_t(0 - std::int64_t(value)) : std::int32_t(value);
  return true;
}

win::Stored TIniFile::ReadStored(const std::string& section, const std::string& key,
                                 std::string& value) const {
  return win::GetPrivateProfileValue(Cut(section, kMaxName), Cut(key, kMaxName), m_file_name, value);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  std::string value;
  return ReadStored(section, key, value) == win::Stored::kValue ? value : Cut(def, kMaxText);
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t def) const {
  std::string text = ReadString(section, key, "");
  // Only a prefix at the very start counts: "0x1F" gives 31, but "-0x10" fails to convert and
  // gives the default.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.replace(0, 2, "$");
  // Set only when the conversion succeeds, so it must not be read otherwise.
  std::int32_t value;
  return StrToIntStrict(text, value) ? value : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // Any nonzero number is true; a word such as "true" gives the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  if (!win::WritePrivateProfileString(Cut(section, kMaxName), Cut(key, kMaxName), value,
                                      m_file_name))
    throw win::Exception(win::InsertName("Unable to write to %s", m_file_name));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace vcl
