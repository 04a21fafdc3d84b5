#pragma once
#include <memory>

namespace engine {

/// A weak reference to a scene object or component. It reads as empty once its target has been
/// destroyed, so holders never see a dangling pointer.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(std::weak_ptr<T> p) : p_(std::move(p)) {}
    template <class U> Ref(const Ref<U>& o) : p_(o.weak()) {}

    /// The target, or null when it is gone or destroyed.
    T* get() const {
        T* t = p_.lock().get();
        return (t && !t->isDestroyed()) ? t : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    void reset() { p_.reset(); }
    const std::weak_ptr<T>& weak() const { return p_; }

  private:
    std::weak_ptr<T> p_;
};

} // namespace engine
