/*
 * Deep-copies an object tree in two passes. The first builds objects and default components of the
 * same shape and maps each original to its copy. The second records a component's fields on a tape
 * and plays them into its copy, looking references up in those maps. The tape holds values without
 * field names, so only their order and type tie an entry to a field.
 */
#include "engine/scene/ObjectCopy.h"

#include <unordered_map>
#include <variant>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

namespace {

// The loaded asset travels with its path, so the copy shares it and needs no lookup in the asset
// store.
struct AssetValue {
    std::string path;
    std::shared_ptr<void> asset;
};
// A type of its own, so that a list length on the tape cannot be taken for a number field.
struct ListSize {
    std::size_t n;
};
using Value = std::variant<bool, int32_t, float, std::string, Vec2, Vec3, Quat, Color, SceneObject*,
                           Component*, AssetValue, ListSize>;

// Copying goes through the schema twice: the original's fields are recorded in visiting order,
// then played back into the fresh component of the same type, which visits them in the same order.
class Recorder : public Schema {
  public:
    std::vector<Value> tape;
    void visit(const char*, bool& v) override { tape.emplace_back(v); }
    void visit(const char*, int32_t& v) override { tape.emplace_back(v); }
    void visit(const char*, float& v) override { tape.emplace_back(v); }
    void visit(const char*, std::string& v) override { tape.emplace_back(v); }
    void visit(const char*, Vec2& v) override { tape.emplace_back(v); }
    void visit(const char*, Vec3& v) override { tape.emplace_back(v); }
    void visit(const char*, Quat& v) override { tape.emplace_back(v); }
    void visit(const char*, Color& v) override { tape.emplace_back(v); }
    void visitEnum(const char*, int32_t& v, std::span<const char* const>) override { tape.emplace_back(v); }
    // A destroyed target reads as null here, so the copy's reference starts out empty.
    void visit(const char*, Ref<SceneObject>& v) override { tape.emplace_back(v.get()); }
    void visitComponent(const char*, ComponentRefField& v) override { tape.emplace_back(v.current()); }
    void visitAsset(const char*, AssetRefBase& v) override {
        tape.emplace_back(AssetValue{v.path, v.loadedAsset()});
    }
    void visitList(const char* name, ListField& v) override {
        // The length goes first because Player must resize its list before it can visit elements.
        // A list of the integers 5 and 7 is recorded as length 2, then 5, then 7.
        tape.emplace_back(ListSize{v.size()});
        for (std::size_t i = 0; i < v.size(); ++i)
            v.visitElement(i, *this, name);
    }
    // Nested fields go inline with no entry for the struct itself; Player::visitStruct mirrors
    // this.
    void visitStruct(const char*, const std::function<void(Schema&)>& describe) override { describe(*this); }
};

using ObjectMap = std::unordered_map<const SceneObject*, SceneObject*>;
using ComponentMap = std::unordered_map<const Component*, Component*>;

class Player : public Schema {
  public:
    Player(const std::vector<Value>& tape, const ObjectMap& objects, const ComponentMap& components)
        : tape_(tape), objects_(objects), components_(components) {}

    void visit(const char*, bool& v) override { take(v); }
    void visit(const char*, int32_t& v) override { take(v); }
    void visit(const char*, float& v) override { take(v); }
    void visit(const char*, std::string& v) override { take(v); }
    void visit(const char*, Vec2& v) override { take(v); }
    void visit(const char*, Vec3& v) override { take(v); }
    void visit(const char*, Quat& v) override { take(v); }
    void visit(const char*, Color& v) override { take(v); }
    void visitEnum(const char*, int32_t& v, std::span<const char* const>) override { take(v); }
    void visit(const char*, Ref<SceneObject>& v) override {
        SceneObject* o = nullptr;
        if (!take(o)) return;
        // Null is never a key in the map, so an empty reference falls through the lookup and stays
        // empty.
        if (auto it = objects_.find(o); it != objects_.end()) o = it->second;
        v = o ? o->ref() : Ref<SceneObject>();
    }
    void visitComponent(const char*, ComponentRefField& v) override {
        Component* c = nullptr;
        if (!take(c)) return;
        if (auto it = components_.find(c); it != components_.end()) c = it->second;
        v.assign(c);
    }
    void visitAsset(const char*, AssetRefBase& v) override {
        AssetValue a;
        if (!take(a)) return;
        v.path = a.path;
        v.setLoaded(a.asset);
    }
    void visitList(const char* name, ListField& v) override {
        ListSize n{0};
        if (!take(n)) return;
        v.resize(n.n);
        for (std::size_t i = 0; i < n.n; ++i)
            v.visitElement(i, *this, name);
    }
    void visitStruct(const char*, const std::function<void(Schema&)>& describe) override { describe(*this); }
    bool ok() const { return ok_; }

  private:
    // Hands out the next tape entry only if it has exactly the type asked for. The first mismatch,
    // or the end of the tape, clears ok_ for good, so later fields are not filled from shifted
    // entries. With 5 and true on the tape, a copy that asks for a float first takes nothing at
    // all.
    template <class T> bool take(T& v) {
        if (!ok_ || next_ >= tape_.size() || !std::holds_alternative<T>(tape_[next_])) {
            ok_ = false; // a describe() that depends on runtime state; keep the defaults
            return false;
        }
        v = std::get<T>(tape_[next_++]);
        return true;
    }
    const std::vector<Value>& tape_;
    const ObjectMap& objects_;
    const ComponentMap& components_;
    std::size_t next_ = 0;
    bool ok_ = true;
};

// Builds the copy of one object and recurses into its children. Component fields keep their
// defaults here; pairs collects which component is to be filled from which, for the second pass in
// cloneTree().
std::shared_ptr<SceneObject> copyShape(Engine& engine, const SceneObject& original, SceneObject* parent,
                                       ObjectMap& objects, ComponentMap& components,
                                       std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto o = std::make_shared<SceneObject>(engine, original.name());
    o->setTag(original.tag());
    o->setLayer(original.layer());
    o->setActive(original.activeSelf());
    o->setLocalPosition(original.localPosition());
    o->setLocalRotation(original.localRotation());
    o->setLocalScale(original.localScale());
    o->setDataId(original.dataId());
    // The parent's list shares ownership of the copy, so the recursive call below may drop its
    // result. The root has no parent, and its caller must keep the returned pointer.
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    objects[&original] = o.get();
    for (auto& c : original.components()) {
        if (c->isDestroyed()) continue;
        auto copy = ComponentRegistry::instance().create(c->typeName());
        if (!copy) {
            Log::warning(std::string("copy of \"") + original.name() + "\": component type " + c->typeName() +
                         " is not registered and was left out");
            continue;
        }
        copy->setEnabled(c->enabled());
        // The addresses are noted before the move below empties the pointer.
        components[c.get()] = copy.get();
        pairs.emplace_back(c.get(), copy.get());
        o->attachComponent(std::move(copy));
    }
    for (auto& ch : original.children())
        if (!ch->isDestroyed()) copyShape(engine, *ch, o.get(), objects, components, pairs);
    return o;
}

} // namespace

std::shared_ptr<SceneObject> cloneTree(Engine& engine, const SceneObject& original) {
    // Every object and component exists before any field is copied, so references into the tree
    // can be redirected to the copies.
    ObjectMap objects;
    ComponentMap components;
    std::vector<std::pair<const Component*, Component*>> pairs;
    auto root = copyShape(engine, original, nullptr, objects, components, pairs);
    // The copy is a new root: it takes the original's world placement.
    root->setLocalPosition(original.position());
    // World values fit the local setters because the copy has no parent. An object at local (1, 0,
    // 0) under an unrotated, unscaled parent at (10, 0, 0) becomes a root at (11, 0, 0).
    root->setLocalRotation(original.rotation());
    root->setLocalScale(original.lossyScale());
    for (auto& [from, to] : pairs) {
        Recorder rec;
        // describe() is not const, since the same method also serves schemas that write fields.
        // Recorder only reads what it is handed.
        const_cast<Component*>(from)->describe(rec);
        Player play(rec.tape, objects, components);
        to->describe(play);
        if (!play.ok())
            Log::warning(std::string("copy of ") + from->typeName() +
                         ": its fields did not match on the copy; some kept their defaults");
    }
    return root;
}

} // namespace engine
