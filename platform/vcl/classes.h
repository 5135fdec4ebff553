#pragma once
// The component model: components owned by a form, built from a stored
// description (a table of components, properties and event bindings).
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/win/exceptions.h"

namespace vcl {

class TComponent;
using TObject = TComponent;

using TNotifyEvent = std::function<void(TObject* sender)>;

// Values of a stored description.
struct Ident {
  std::string name;  // an enumeration value or a method name
};
struct Binary {
  const std::uint8_t* data = nullptr;  // embedded data, lives for the program
  std::size_t size = 0;
};
using Value = std::variant<std::int64_t, bool, std::string, Ident, Binary>;

struct PropertyDesc {
  std::string name;  // "Left", "Font.Height", "OnClick"
  Value value;
};

struct ComponentDesc {
  std::string class_name;
  std::string name;
  std::string parent;  // empty: the form
  std::vector<PropertyDesc> properties;
};

struct FormDesc {
  std::string class_name;
  std::string name;
  std::vector<PropertyDesc> properties;
  std::vector<ComponentDesc> components;
};

class TForm;

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  TComponent* Owner() const { return m_owner; }
  TComponent* FindComponent(std::string_view name) const;
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return m_components; }

  // Applies one stored property; an unknown one fails the load.
  virtual void SetProperty(const PropertyDesc& p, TForm& root);
  // Called once every property of the whole description has been applied.
  virtual void Loaded() {}

  template <class T>
  T* Adopt(std::unique_ptr<T> child) {
    T* raw = child.get();
    m_components.push_back(std::move(child));
    return raw;
  }

 protected:
  [[noreturn]] void UnknownProperty(const PropertyDesc& p) const;

 private:
  TComponent* m_owner;
  std::string m_name;
  std::vector<std::unique_ptr<TComponent>> m_components;
};

// Accessors of description values with the load's error for a wrong kind.
std::int64_t AsInt(const PropertyDesc& p);
bool AsBool(const PropertyDesc& p);
const std::string& AsString(const PropertyDesc& p);
const std::string& AsIdent(const PropertyDesc& p);
const Binary& AsBinary(const PropertyDesc& p);

// Creates components by class name for the description loader.
using ComponentFactory = std::function<std::unique_ptr<TComponent>(TComponent* owner)>;
void RegisterClass(const std::string& class_name, ComponentFactory factory);
std::unique_ptr<TComponent> CreateComponent(const std::string& class_name, TComponent* owner);

}  // namespace vcl
