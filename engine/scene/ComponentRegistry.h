#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/scene/Component.h"

namespace engine {

/// Component types by registered name, for scene data and addComponentByName.
class ComponentRegistry {
  public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    static ComponentRegistry& instance();
    void add(const std::string& name, Factory f);
    /// A new component of that type, or null when the name is unknown.
    std::shared_ptr<Component> create(const std::string& name) const;
    bool has(const std::string& name) const;
    const std::map<std::string, Factory>& all() const { return factories_; }

  private:
    std::map<std::string, Factory> factories_;
};

template <class T> struct ComponentRegistrar {
    ComponentRegistrar() {
        ComponentRegistry::instance().add(T::kTypeName, [] { return std::make_shared<T>(); });
    }
};

} // namespace engine

/// Registers a component type for scene data; put it in the type's .cpp file.
#define ENGINE_REGISTER_COMPONENT(Type) static ::engine::ComponentRegistrar<Type> s_register_##Type
