#include "engine/scene/Component.h"

#include "engine/app/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Component::~Component() {
    // Routines go first: their local guards may still read this component.
    routines_.clear();
}

Engine& Component::engine() const {
    return object_->engine();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || !created_ || destroyed_) return;
    if (on && object_->activeInHierarchy() && !activeNotified_) {
        activeNotified_ = true;
        onActivate();
    } else if (!on && activeNotified_) {
        activeNotified_ = false;
        onDeactivate();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy() && !object_->isDestroyPending();
}

void Component::startRoutine(Routine routine) {
    if (routine.done()) return; // finished synchronously, nothing to keep
    // The wait was stamped with the process-wide frame counter; with several engines (tests) that
    // may be another engine's, so stamp it with this one's.
    if (object_) routine.wait().frame = object_->engine().time().frameCount();
    routines_.push_back(std::move(routine));
}

void Component::stopAllRoutines() {
    std::vector<Routine> dying;
    dying.swap(routines_);
    dying.clear();
}

void Component::registerOperation(std::string name, std::function<void(const std::string&)> op) {
    operations_[std::move(name)] = std::move(op);
}

bool Component::invokeOperation(std::string_view name, const std::string& arg) {
    auto it = operations_.find(std::string(name));
    if (it == operations_.end()) return false;
    auto op = it->second; // the operation may register or remove others
    op(arg);
    return true;
}

} // namespace engine
