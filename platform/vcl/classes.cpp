/*
 * Keeps the tree of owned components and the table that turns stored class names into objects. A
 * factory found by name builds a component, SetProperty hands it one stored value at a time, and
 * the typed accessors unpack that value. A value of the wrong kind, an unknown property and an
 * unknown class all throw win::EReadError, which stops the load.
 */
#include "platform/vcl/classes.h"

#include <map>

namespace vcl {

namespace {
// The function-local static is built on first use, so static initializers in other source files
// can register classes whatever order they run in.
std::map<std::string, ComponentFactory>& Registry() {
  static std::map<std::string, ComponentFactory> registry;
  return registry;
}

[[noreturn]] void WrongKind(const PropertyDesc& p) {
  throw win::EReadError("Invalid property value for " + p.name);
}
}  // namespace

TComponent::TComponent(TComponent* owner) : m_owner(owner) {}

TComponent::~TComponent() {
  // Children go in reverse order of creation, as an owner frees them.
  while (!m_components.empty()) m_components.pop_back();
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (const auto& c : m_components)
    if (c->Name() == name) return c.get();
  return nullptr;
}

void TComponent::SetProperty(const PropertyDesc& p, TForm&) {
  // Tag is accepted and dropped, whatever kind of value it holds.
  if (p.name == "Tag") return;
  UnknownProperty(p);
}

void TComponent::UnknownProperty(const PropertyDesc& p) const {
  throw win::EReadError("Property " + p.name + " does not exist");
}

std::int64_t AsInt(const PropertyDesc& p) {
  if (auto v = std::get_if<std::int64_t>(&p.value)) return *v;
  WrongKind(p);
}
bool AsBool(const PropertyDesc& p) {
  if (auto v = std::get_if<bool>(&p.value)) return *v;
  WrongKind(p);
}
const std::string& AsString(const PropertyDesc& p) {
  if (auto v = std::get_if<std::string>(&p.value)) return *v;
  WrongKind(p);
}
const std::string& AsIdent(const PropertyDesc& p) {
  if (auto v = std::get_if<Ident>(&p.value)) return v->name;
  WrongKind(p);
}
const Binary& AsBinary(const PropertyDesc& p) {
  if (auto v = std::get_if<Binary>(&p.value)) return *v;
  WrongKind(p);
}

void RegisterClass(const std::string& class_name, ComponentFactory factory) {
  // Registering a name again replaces its earlier factory.
  Registry()[class_name] = std::move(factory);
}

// The caller receives ownership; this function does not add the result to the owner's Components.
std::unique_ptr<TComponent> CreateComponent(const std::string& class_name, TComponent* owner) {
  auto it = Registry().find(class_name);
  if (it == Registry().end()) throw win::EReadError("Class " + class_name + " not found");
  return it->second(owner);
}

}  // namespace vcl
