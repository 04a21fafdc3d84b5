/*
 * Maps type names to factory functions in a registry built on first use, so registrars running
 * during static initialization find it ready; adding a name again replaces its factory.
 */
#include "engine/scene/ComponentRegistry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::add(const std::string& name, Factory f) {
    factories_[name] = std::move(f);
}

std::shared_ptr<Component> ComponentRegistry::create(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

bool ComponentRegistry::has(const std::string& name) const {
    return factories_.count(name) != 0;
}

} // namespace engine
