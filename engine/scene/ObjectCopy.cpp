#include "engine/scene/ObjectCopy.h"

#include "engine/app/Engine.h"

namespace engine {

// Placeholder until the schema-driven copy lands: copies names and transforms only.
std::shared_ptr<SceneObject> cloneTree(Engine& engine, const SceneObject& original) {
    auto o = std::make_shared<SceneObject>(engine, original.name());
    o->setTag(original.tag());
    o->setLayer(original.layer());
    o->setLocalPosition(original.localPosition());
    o->setLocalRotation(original.localRotation());
    o->setLocalScale(original.localScale());
    for (auto& ch : original.children()) {
        auto c = cloneTree(engine, *ch);
        c->parent_ = o.get();
        o->children_.push_back(c);
    }
    return o;
}

} // namespace engine
