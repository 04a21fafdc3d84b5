#pragma once
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class Engine;

/// A node of the scene tree: transform, name, tag, layer, active flag and components.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    explicit SceneObject(Engine& engine, std::string name = "Object");
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    /// Physics and query layer, 0..31.
    int layer() const { return layer_; }
    void setLayer(int layer);

    /// The object's own active flag.
    bool activeSelf() const { return active_; }
    /// Active and every ancestor active.
    bool activeInHierarchy() const;
    /// Switches the object's own flag; components get onActivate/onDeactivate accordingly.
    void setActive(bool on);

    // Hierarchy -------------------------------------------------------------------------------
    SceneObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    /// Re-parents this object (null: a root of its scene), keeping its world pose.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    /// First direct or indirect child with this name (depth first); null when absent.
    SceneObject* findChild(const std::string& name) const;
    /// Child by a slash-separated path of names ("Armature/Hips/Spine").
    SceneObject* findByPath(const std::string& path) const;
    SceneObject* root();

    // Transform (positions in m, rotations as quaternions) --------------------------------------
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 position() const;
    Quat rotation() const;
    /// Product of the scales up the chain (exact for unrotated or uniformly scaled parents).
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }

    /// Local point (in this object's space, scaled) to world space.
    Vec3 transformPoint(Vec3 local) const;
    /// World point to this object's local space.
    Vec3 inverseTransformPoint(Vec3 world) const;
    /// Rotates a local direction into world space (no scale).
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    Mat4 localToWorldMatrix() const;

    // Components --------------------------------------------------------------------------------
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    /// Adds a component; on a live object it gets onCreate (and onActivate when active) at once.
    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attachComponent(std::move(c));
        return ref;
    }
    /// Adds a component of a registered type by name; null when the name is unknown.
    Component* addComponentByName(const std::string& typeName);
    void attachComponent(std::shared_ptr<Component> c);
    /// Removes (and destroys) a component at once.
    void removeComponent(Component& c);

    /// First component of type T on this object (enabled or not).
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    /// First T on this object or its active descendants, depth first (this object included even if inactive).
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* p = getComponent<T>()) return p;
        for (auto& ch : children_) {
            if (ch->isDestroyed() || (!includeInactive && !ch->activeSelf())) continue;
            if (auto* p = ch->getComponentInChildren<T>(includeInactive)) return p;
        }
        return nullptr;
    }
    /// Every T on this object and its (active, unless asked) descendants, depth first.
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// First T on this object or an ancestor.
    template <class T> T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* p = o->getComponent<T>()) return p;
        return nullptr;
    }

    /// Calls a data-bound operation on every component of this object that has it.
    bool invokeOperation(const std::string& name, const std::string& arg);

    // Lifetime ----------------------------------------------------------------------------------
    bool isDestroyed() const { return destroyed_; }
    /// Set by a destroy request; the object is freed at the end of the frame.
    bool isDestroyPending() const { return destroyPending_; }
    Ref<SceneObject> ref() { return Ref<SceneObject>(weak_from_this()); }
    /// Scene-data id (stable within one file), empty for objects created by code.
    const std::string& dataId() const { return dataId_; }
    void setDataId(std::string id) { dataId_ = std::move(id); }

    // Engine bookkeeping; not for game code.
    bool destroyed_ = false;
    bool destroyPending_ = false;
    bool keepAlive_ = false;
    bool live_ = false; ///< Part of the running game (callbacks allowed); false while a load builds it.
    SceneObject* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;

  private:
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (auto& ch : children_) {
            if (ch->isDestroyed() || (!includeInactive && !ch->activeSelf())) continue;
            ch->collectInChildren<T>(out, includeInactive);
        }
    }

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string dataId_;
    int layer_ = 0;
    bool active_ = true;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_ = Vec3::one();
};

} // namespace engine
