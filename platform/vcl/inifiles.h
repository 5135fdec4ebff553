#pragma once
// The settings-file class: each read and write is one private-profile call.
#include <cstdint>
#include <string>

#include "platform/win/profile.h"

namespace vcl {

class TIniFile {
 public:
  explicit TIniFile(std::string file_name) : m_file_name(std::move(file_name)) {}
  const std::string& FileName() const { return m_file_name; }

  // At most 255 characters; the default when missing or unreadable.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // The stored text itself, telling a missing key from a text over 255
  // characters (which ReadString reads as the default).
  win::Stored ReadStored(const std::string& section, const std::string& key, std::string& value) const;
  // "0x"/"0X" become "$"; strict conversion, else the default.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  // Each raises "Unable to write to %s" when the store refuses.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  std::string m_file_name;
};

// Integer conversion of the run-time library: optional leading spaces,
// sign, "$" hex (32-bit pattern) or decimal in range; nothing after.
bool StrToIntStrict(const std::string& text, std::int32_t& out);

}  // namespace vcl
