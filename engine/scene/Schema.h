#pragma once
// The field schema: every component (and plain data struct) lists its serialized fields through
// `describe(Schema&)`. The scene loader, object copy and the inspectors are Schemas.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Ref.h"

namespace engine {

class SceneObject;
class Component;

/// RGBA colour, channels 0..1 (values above 1 are allowed and clamped when drawn).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

/// A component reference field, type-checked when resolved.
class ComponentRefField {
  public:
    virtual ~ComponentRefField() = default;
    /// The registered type name the field expects.
    virtual const char* expectedType() const = 0;
    /// Sets the target; false when `c` is not of the expected type.
    virtual bool assign(Component* c) = 0;
    virtual Component* current() const = 0;
};

class Schema;

/// A list field: the visitor resizes it and visits its elements as fields named "0", "1", ...
class ListField {
  public:
    virtual ~ListField() = default;
    virtual std::size_t size() const = 0;
    virtual void resize(std::size_t n) = 0;
    virtual void visitElement(std::size_t i, Schema& s, const char* name) = 0;
};

class Schema {
  public:
    virtual ~Schema() = default;

    virtual void visit(const char* name, bool& v) = 0;
    virtual void visit(const char* name, int32_t& v) = 0;
    virtual void visit(const char* name, float& v) = 0;
    virtual void visit(const char* name, std::string& v) = 0;
    virtual void visit(const char* name, Vec2& v) = 0;
    virtual void visit(const char* name, Vec3& v) = 0;
    /// Quaternion; scene data may give Euler degrees [x, y, z] or [x, y, z, w].
    virtual void visit(const char* name, Quat& v) = 0;
    virtual void visit(const char* name, Color& v) = 0;
    /// An enumeration stored as its member name (or its integer value).
    virtual void visitEnum(const char* name, int32_t& v, std::span<const char* const> memberNames) = 0;
    /// "#objectId".
    virtual void visit(const char* name, Ref<SceneObject>& v) = 0;
    /// "#objectId/Type" (or "#objectId": the first component of the expected type on that object).
    virtual void visitComponent(const char* name, ComponentRefField& v) = 0;
    /// "asset:path".
    virtual void visitAsset(const char* name, AssetRefBase& v) = 0;
    virtual void visitList(const char* name, ListField& v) = 0;
    /// A nested plain-data record with its own describe(Schema&).
    virtual void visitStruct(const char* name, const std::function<void(Schema&)>& describe) = 0;
    /// Marks the field `name` of the current record as one that scene data must set (a reference
    /// the component cannot work without). Readers that do not check it ignore it.
    virtual void markRequired(const char* /*name*/) {}
    /// Refuses the value just read into the field `name` of the current record: `what` says what is
    /// wrong with it. Only readers of scene data act on it (with a DataError); others ignore it.
    virtual void reject(const char* /*name*/, const std::string& /*what*/) {}

    /// Generic entry point used in describe(): `s.field("speed", speed);`
    template <class T> void field(const char* name, T& v);
    /// A field that scene data must give (non-null): `s.required("bike", bike);`
    template <class T> void required(const char* name, T& v) {
        markRequired(name);
        field(name, v);
    }
};

template <class T> class ComponentRef;

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type {};
template <class T> struct IsComponentRef : std::false_type {};
template <class T> struct IsComponentRef<ComponentRef<T>> : std::true_type {};
template <class T>
concept Describable = requires(T& t, Schema& s) {
    t.describe(s);
};

template <class T> class VectorListField : public ListField {
  public:
    explicit VectorListField(std::vector<T>& v) : v_(v) {}
    std::size_t size() const override { return v_.size(); }
    void resize(std::size_t n) override { v_.resize(n); }
    void visitElement(std::size_t i, Schema& s, const char* name) override { s.field(name, v_[i]); }

  private:
    std::vector<T>& v_;
};
} // namespace detail

/// A reference to a component of type T, resolved from scene data.
template <class T> class ComponentRef : public Ref<T>, public ComponentRefField {
  public:
    using Ref<T>::Ref;
    ComponentRef() = default;
    ComponentRef(const Ref<T>& r) : Ref<T>(r) {}
    const char* expectedType() const override { return T::kTypeName; }
    bool assign(Component* c) override {
        if (!c) {
            Ref<T>::reset();
            return true;
        }
        auto* t = dynamic_cast<T*>(c);
        if (!t) return false;
        static_cast<Ref<T>&>(*this) = t->template ref<T>();
        return true;
    }
    Component* current() const override { return Ref<T>::get(); }
};

template <class T> void Schema::field(const char* name, T& v) {
    if constexpr (std::is_enum_v<T>) {
        auto raw = static_cast<int32_t>(v);
        visitEnum(name, raw, enumMemberNames(T{}));
        v = static_cast<T>(raw);
    } else if constexpr (detail::IsComponentRef<T>::value) {
        visitComponent(name, v);
    } else if constexpr (detail::IsAssetRef<T>::value) {
        visitAsset(name, v);
    } else if constexpr (detail::IsVector<T>::value) {
        detail::VectorListField<typename detail::IsVector<T>::Element> list(v);
        visitList(name, list);
    } else if constexpr (detail::Describable<T>) {
        visitStruct(name, [&v](Schema& s) { v.describe(s); });
    } else {
        visit(name, v);
    }
}

} // namespace engine
