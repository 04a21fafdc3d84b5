/*
 * Implements a scene tree node whose stored transform is relative to its parent; world values are
 * worked out on demand by recursing up the parent_ chain, so nothing is cached and moving a parent
 * moves its descendants. Parents own children through shared pointers, while parent_ is a plain
 * back pointer. Changes to effective activity and newly attached components are reported to the
 * engine, whereas removal runs the component's callbacks here.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// Out-of-range layers are clamped, not refused: 40 becomes 31 and -1 becomes 0.
void SceneObject::setLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::setActive(bool on) {
    if (active_ == on) return;
    // The effective state is compared before and after the flag changes, so toggling an object
    // under an inactive parent (false before, false after) only stores the flag and notifies
    // nobody.
    const bool before = activeInHierarchy();
    active_ = on;
    const bool after = activeInHierarchy();
    if (before != after) engine_->objectActivationChanged(*this, after);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    // The world pose must be read while the old parent is still linked; local scale is left as it
    // is.
    const Vec3 wp = position();
    const Quat wr = rotation();
    // Holds a reference because the old parent's list may be the only owner. The object must
    // already be managed by a shared_ptr.
    std::shared_ptr<SceneObject> self = shared_from_this();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), self), sib.end());
    }
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(self);
    if (keepWorldPose) setPositionAndRotation(wp, wr);
}

// Checks all direct children before descending, so a direct match wins over a deeper one in an
// earlier sibling.
SceneObject* SceneObject::findChild(const std::string& name) const {
    for (auto& c : children_) {
        if (c->isDestroyed()) continue;
        if (c->name_ == name) return c.get();
    }
    for (auto& c : children_) {
        if (c->isDestroyed()) continue;
        if (auto* f = c->findChild(name)) return f;
    }
    return nullptr;
}

// Empty parts are skipped, so "A//B" equals "A/B" and an empty path returns this object. Each step
// takes the first live match without backtracking to a sibling of the same name.
SceneObject* SceneObject::findByPath(const std::string& path) const {
    const SceneObject* cur = this;
    std::size_t start = 0;
    while (cur && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const SceneObject* next = nullptr;
            for (auto& c : cur->children_)
                if (!c->isDestroyed() && c->name_ == part) {
                    next = c.get();
                    break;
                }
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur);
}

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

Quat SceneObject::rotation() const {
    if (!parent_) return localRotation_;
    return (parent_->rotation() * localRotation_).normalized();
}

Vec3 SceneObject::lossyScale() const {
    if (!parent_) return localScale_;
    return scale(parent_->lossyScale(), localScale_);
}

void SceneObject::setPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
}

void SceneObject::setRotation(Quat q) {
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
}

void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
    const Vec3 inParent = localPosition_ + localRotation_ * scale(localScale_, local);
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

// Undoes transformPoint from the root down. With no parent or rotation, position x 1 and scale 2,
// local 1 maps to 1 + 2 * 1 = 3, and back to (3 - 1) / 2 = 1.
Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    const Vec3 r = localRotation_.inverse() * (inParent - localPosition_);
    // An axis scaled to zero cannot be inverted; it yields 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

Mat4 SceneObject::localToWorldMatrix() const {
    const Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Component* SceneObject::addComponentByName(const std::string& typeName) {
    auto c = ComponentRegistry::instance().create(typeName);
    if (!c) return nullptr;
    Component* raw = c.get();
    attachComponent(std::move(c));
    return raw;
}

void SceneObject::attachComponent(std::shared_ptr<Component> c) {
    // The owner is set before the engine is told, so the component can already reach its object.
    c->object_ = this;
    components_.push_back(c);
    engine_->componentAttached(*c);
}

void SceneObject::removeComponent(Component& c) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it == components_.end()) return;
    // Keeps the component alive through its callbacks and the erase, until this function returns.
    std::shared_ptr<Component> keep = *it;
    if (keep->activeNotified_) {
        // Cleared before the call, so a nested removal does not repeat onDeactivate.
        keep->activeNotified_ = false;
        keep->onDeactivate();
    }
    keep->destroyed_ = true;
    keep->stopAllRoutines();
    keep->onDestroy();
    // Searches again because the callbacks may have changed components_, which would invalidate
    // the earlier iterator.
    components_.erase(std::find(components_.begin(), components_.end(), keep));
}

bool SceneObject::invokeOperation(const std::string& name, const std::string& arg) {
    bool any = false;
    // Copy: an operation may add components.
    auto comps = components_;
    // Every component gets the call even after one succeeds; those destroyed by an earlier
    // operation are skipped.
    for (auto& c : comps)
        if (!c->isDestroyed() && c->invokeOperation(name, arg)) any = true;
    return any;
}

} // namespace engine
