/*
 * Defines a base exception that owns its message text and keeps a class name beside it, plus
 * derived types that pass both up from their constructors. A handler that catches the base by
 * reference can still show the right text and name, since both are stored in the object.
 */
#pragma once
// The run-time library's exceptions. Each carries the exact message the
// application object shows and the class name the last-resort box names.
#include <exception>
#include <string>
#include <string_view>

namespace win {

class Exception : public std::exception {
 public:
  // Only the pointer to class_name is kept, so the string must outlive the exception; the literals
  // passed below do.
  explicit Exception(std::string message, const char* class_name = "Exception")
      : m_message(std::move(message)), m_class_name(class_name) {}
  const char* what() const noexcept override { return m_message.c_str(); }
  const std::string& Message() const { return m_message; }
  const char* ClassName() const { return m_class_name; }

 private:
  std::string m_message;
  const char* m_class_name;
};

// A file name goes into a message as text, never as a format.
inline std::string InsertName(std::string_view pattern, std::string_view name) {
  // Only the first "%s" is replaced and the inserted name is not searched again, so a file called
  // "a%s.bmp" appears as it is. A pattern without "%s" comes back unchanged.
  std::string out;
  auto at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  out.append(pattern.substr(0, at));
  out.append(name);
  out.append(pattern.substr(at + 2));
  return out;
}

struct EIntOverflow : Exception {
  EIntOverflow() : Exception("Integer overflow", "EIntOverflow") {}
};
struct ERangeError : Exception {
  ERangeError() : Exception("Range check error", "ERangeError") {}
};
struct EDivByZero : Exception {
  EDivByZero() : Exception("Division by zero", "EDivByZero") {}
};
struct EInOutError : Exception {
  explicit EInOutError(std::string message) : Exception(std::move(message), "EInOutError") {}
};
struct EInvalidGraphic : Exception {
  EInvalidGraphic() : Exception("Bitmap image is not valid", "EInvalidGraphic") {}
};
struct EFOpenError : Exception {
  explicit EFOpenError(std::string_view path)
      : Exception(InsertName("Cannot open file %s", path), "EFOpenError") {}
};
struct EOutOfResources : Exception {
  explicit EOutOfResources(std::string message) : Exception(std::move(message), "EOutOfResources") {}
};
// Handlers for EOutOfResources catch this too, and ClassName() gives "EOutOfResources".
struct ETimerPoolEmpty : EOutOfResources {
  ETimerPoolEmpty() : EOutOfResources("Not enough timers available") {}
};
struct EReadError : Exception {
  explicit EReadError(std::string message) : Exception(std::move(message), "EReadError") {}
};
struct EOutOfMemory : Exception {
  EOutOfMemory() : Exception("Out of memory", "EOutOfMemory") {}
};

}  // namespace win
