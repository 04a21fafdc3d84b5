/*
 * Runs the frame loop and owns the scene's object trees, from load through callbacks to
 * destruction. advanceFrame updates the clock, carries out a requested scene load, then drives
 * components and systems through their phases and ends with the deferred destroys. A tree stays
 * silent until live_ is set; createComponents, componentAttached and destroyTree then use
 * created_, activeNotified_ and destroyed_ to pair up callbacks and avoid repeats. Callbacks may
 * create, disable or destroy objects, so phases work on snapshots of shared pointers and test each
 * component's state again just before calling it.
 */
#include "engine/app/Engine.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/scene/DataError.h"
#include "engine/scene/ObjectCopy.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

namespace {
// Shared by the whole process, so routine code can read the frame number without an Engine;
// constructing an Engine resets it to that engine's count.
int64_t g_frameNumber = 0;

// A long frame (a debugger stop, a slow load) must not make the physics catch up for seconds.
constexpr float kMaxFrameTime = 1.0f / 3.0f; // s

// Parents come before their children, and an inactive or destroy-pending object hides its whole
// subtree. The shared pointers in out keep a component's memory valid even if an earlier callback
// in the same pass destroys it.
void collectLive(const SceneObject& o, std::vector<std::shared_ptr<Component>>& out) {
    if (o.isDestroyed() || o.isDestroyPending() || !o.activeSelf() || !o.live_) return;
    for (auto& c : o.components_)
        if (!c->isDestroyed() && c->created_ && c->enabled()) out.push_back(c);
    for (auto& ch : o.children_)
        collectLive(*ch, out);
}

// Until live_ is set, componentAttached and objectActivationChanged return early, so a tree can be
// put together without its components getting callbacks.
void setLive(SceneObject& o) {
    o.live_ = true;
    for (auto& ch : o.children_)
        setLive(*ch);
}
} // namespace

int64_t currentFrameNumber() {
    return g_frameNumber;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    g_frameNumber = time_.frameCount_; // routines started before the first frame wait from frame 0
    const auto projectFile = config_.assetsDir / "project.json";
    if (std::filesystem::exists(projectFile)) project_ = ProjectSettings::load(projectFile);
    time_.fixedDeltaTime_ = project_.physicsStep;
    setQualityLevel(project_.defaultQuality);
}

void Engine::setQualityLevel(int index) {
    const int count = static_cast<int>(project_.qualityLevels.size());
    // With no levels defined the upper bound would be -1, which std::clamp does not allow, hence
    // the separate case. With 4 levels, index 9 becomes 3 and -2 becomes 0.
    qualityLevel_ = count == 0 ? 0 : std::clamp(index, 0, count - 1);
}

Engine::~Engine() {
    // Systems hear of the unload while the objects still exist, so they can let go of them before
    // destroyTree runs.
    for (auto& s : systems_)
        s->sceneUnloading();
    unloadScene();
    // Iterates over a copy because onDeactivate and onDestroy callbacks can change
    // keepAliveRoots_.
    auto keep = keepAliveRoots_;
    for (auto& r : keep)
        destroyTree(*r);
    keepAliveRoots_.clear();
    // Systems go in reverse order of creation: later systems may use earlier ones.
    while (!systems_.empty())
        systems_.pop_back();
}

void Engine::addSystem(std::type_index type, std::unique_ptr<System> s) {
    // The map holds a plain pointer; it stays valid when systems_ grows because only the
    // unique_ptr moves, not the system itself.
    systemsByType_[type] = s.get();
    systems_.push_back(std::move(s));
}

namespace {
// Systems with equal order() keep their creation order. The result is a separate list, so a system
// created on first use during a callback does not upset the loop that is running.
std::vector<System*> sortedSystems(const std::vector<std::unique_ptr<System>>& systems) {
    std::vector<System*> out;
    for (auto& s : systems)
        out.push_back(s.get());
    std::stable_sort(out.begin(), out.end(), [](System* a, System* b) { return a->order() < b->order(); });
    return out;
}

std::vector<std::shared_ptr<Component>> liveComponents(const std::vector<std::shared_ptr<SceneObject>>& a,
                                                       const std::vector<std::shared_ptr<SceneObject>>& b) {
    std::vector<std::shared_ptr<Component>> out;
    for (auto& r : a)
        collectLive(*r, out);
    for (auto& r : b)
        collectLive(*r, out);
    return out;
}
} // namespace

// The clock is brought up to date before any callback, so all phases of a frame see the same
// times. At time scale 0, time_ and physics stand still while the unscaled time goes on.
void Engine::advanceFrame(float unscaledDt) {
    if (unscaledDt < 0.0f) unscaledDt = 0.0f;
    if (unscaledDt > kMaxFrameTime) unscaledDt = kMaxFrameTime;
    time_.frameCount_++;
    g_frameNumber = time_.frameCount_;
    time_.unscaledDeltaTime_ = unscaledDt;
    time_.deltaTime_ = unscaledDt * time_.timeScale_;
    time_.unscaledTime_ += unscaledDt;
    time_.time_ += time_.deltaTime_;

    // 1. A load requested during the previous frame.
    if (!pendingScene_.empty()) {
        // The name is taken out before loading, so a loadScene call made by the new scene's
        // onCreate is kept for the next frame, and a load that throws is not tried again.
        const std::string name = std::exchange(pendingScene_, {});
        loadSceneNow(name);
    }

    // Sorted only after the load, since new components can create systems while they are being set
    // up.
    auto systems = sortedSystems(systems_);
    // 2. Input.
    for (auto* s : systems)
        s->beginFrame(unscaledDt);
    // 3. Starts.
    runPendingStarts();

    // 4. Fixed physics steps for the scaled time that has built up.
    const double h = time_.fixedDeltaTime_;
    // The remainder carries over to the next frame. With a step of 0.02 s and frames of 0.03 s,
    // the first frame runs one step and keeps 0.01; the second reaches 0.04 and runs two.
    time_.physicsAccumulator_ += time_.deltaTime_;
    // A step of zero would never use up the accumulator, so it runs no physics. The small
    // tolerance stops rounding from delaying a step that is due by a hair.
    while (h > 0.0 && time_.physicsAccumulator_ >= h - 1e-9) {
        time_.physicsAccumulator_ -= h;
        time_.inPhysicsStep_ = true;
        // Collected anew for each step, so objects made in one step join the next. Components
        // without onStart are passed over until they have had it.
        for (auto& c : liveComponents(sceneRoots_, keepAliveRoots_))
            if (c->started_ && c->isActiveAndEnabled()) c->onPhysicsStep();
        // Sorted again because onPhysicsStep may have created a system.
        for (auto* s : sortedSystems(systems_))
            s->physicsStep(static_cast<float>(h));
        time_.inPhysicsStep_ = false;
        if (!pendingScene_.empty()) break; // the rest of the backlog belongs to the old scene
    }
    // The tolerance above can leave the accumulator a tiny amount below zero.
    if (time_.physicsAccumulator_ < 0.0) time_.physicsAccumulator_ = 0.0;

    // 5. Frame callbacks.
    for (auto& c : liveComponents(sceneRoots_, keepAliveRoots_)) {
        // Catches components that appeared during the physics steps, so onStart still comes before
        // their first onFrame.
        if (!c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->onStart();
        }
        // Tested again because onStart, or another component's callback, may have disabled or
        // destroyed this one.
        if (c->isActiveAndEnabled()) c->onFrame();
    }

    // 6. Timed routines.
    runRoutines();

    // 7-8. Animation, late systems, drawing.
    systems = sortedSystems(systems_);
    for (auto* s : systems)
        s->animate(time_.deltaTime_);
    for (auto* s : systems)
        s->lateUpdate(time_.deltaTime_);
    for (auto* s : systems)
        s->render();

    // 9. End of frame. Debug lines age in real time so they stay visible while paused.
    runDestroys();
    Log::ageDebugLines(unscaledDt);
}

// Each pass collects the live components again and stops when nothing new was started. The limit
// of eight ends a chain in which every start adds another component; those left over are started
// in the frame callbacks phase.
void Engine::runPendingStarts() {
    // Starts can add components whose starts must also come before any step.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (auto& c : liveComponents(sceneRoots_, keepAliveRoots_)) {
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so a component is not started twice even if onStart leads back
            // into the engine.
            c->started_ = true;
            any = true;
            c->onStart();
        }
        if (!any) break;
    }
}

// Advances the waiting routines by one frame. Owners are gathered first because a resumed routine
// can change the object tree. A component's enabled state is not looked at here, so its routines
// go on while it is disabled, but an inactive object holds them and their remaining seconds do not
// run down.
void Engine::runRoutines() {
    const int64_t frame = time_.frameCount_;
    const float dt = time_.deltaTime_;
    std::vector<std::shared_ptr<Component>> owners;
    auto collect = [&](auto& self, const SceneObject& o) -> void {
        if (o.isDestroyed() || !o.activeSelf() || !o.live_) return;
        for (auto& c : o.components_)
            if (!c->isDestroyed() && !c->routines_.empty()) owners.push_back(c);
        for (auto& ch : o.children_)
            self(self, *ch);
    };
    for (auto& r : sceneRoots_)
        collect(collect, *r);
    for (auto& r : keepAliveRoots_)
        collect(collect, *r);

    for (auto& c : owners) {
        // New routines started while resuming are appended; they already ran to their first wait.
        const std::size_t count = c->routines_.size();
        for (std::size_t i = 0; i < count && i < c->routines_.size() && !c->isDestroyed(); ++i) {
            Routine& r = c->routines_[i];
            if (r.done()) continue;
            RoutineWait& w = r.wait();
            if (w.frame >= frame) continue; // began waiting this frame
            bool resume = false;
            if (w.kind == RoutineWait::Kind::Seconds) {
                // Uses scaled time, so waits freeze at time scale 0. A wait of 0.05 s with dt 0.02
                // goes to 0.03, 0.01, then -0.01, and resumes on the third frame after it began.
                w.seconds -= dt;
                resume = w.seconds <= 0.0f;
            } else {
                resume = true;
            }
            if (!resume) continue;
            r.resume();
            // Resuming can append routines and reallocate the vector, or shrink it, so the slot is
            // looked up again by index instead of through r or w.
            if (i < c->routines_.size() && c->routines_[i].done() &&
                c->routines_[i].handle().promise().error) {
                try {
                    std::rethrow_exception(c->routines_[i].handle().promise().error);
                } catch (const std::exception& e) {
                    Log::warning(std::string("routine of ") + c->typeName() + " failed: " + e.what());
                }
            }
        }
        auto& rs = c->routines_;
        // Finished routines are removed only after the loop, so the indices above keep pointing at
        // the same routines.
        rs.erase(std::remove_if(rs.begin(), rs.end(), [](const Routine& r) { return r.done(); }), rs.end());
    }
}

void Engine::runDestroys() {
    // Taking the list first means a destroy requested by an onDestroy callback waits for the end
    // of the next frame. Weak pointers let objects that have gone in the meantime drop out.
    auto pending = std::exchange(pendingDestroys_, {});
    for (auto& w : pending)
        if (auto o = w.lock(); o && !o->isDestroyed()) destroyImmediate(*o);
}

// Scenes -----------------------------------------------------------------------------------------

void Engine::loadScene(const std::string& name) {
    // Only the last request made before the next frame counts.
    pendingScene_ = name;
}

void Engine::loadSceneNow(const std::string& name) {
    const auto file = config_.assetsDir / "scenes" / (name + ".scene.json");
    if (!std::filesystem::exists(file))
        throw DataError(file.string(), "/", "no scene named \"" + name + "\"");
    // The new tree is built before the old scene is touched, so a missing or broken file throws
    // and leaves the current scene running.
    auto roots = loadSceneData(*this, file);
    for (auto& s : systems_)
        s->sceneUnloading();
    unloadScene();
    sceneRoots_ = std::move(roots);
    activeScene_ = name;
    ++scenesLoaded_;
    finishSceneLoad();
}

void Engine::loadSceneFile(const std::filesystem::path& file) {
    auto roots = loadSceneData(*this, file);
    for (auto& s : systems_)
        s->sceneUnloading();
    unloadScene();
    sceneRoots_ = std::move(roots);
    // The inner stem removes .json and the outer one .scene: park.scene.json gives park.
    activeScene_ = file.stem().stem().string();
    ++scenesLoaded_;
    finishSceneLoad();
}

void Engine::unloadScene() {
    auto roots = std::exchange(sceneRoots_, {});
    for (auto& r : roots)
        destroyTree(*r);
    pendingDestroys_.clear();
}

namespace {
// Also runs when an object is activated again: created_ keeps onCreate to one call, while
// activeNotified_ lets onActivate follow each deactivation. The lists are copied because callbacks
// can add components or children.
void createComponents(SceneObject& o) {
    if (o.isDestroyed() || o.isDestroyPending() || !o.activeSelf()) return;
    // All of an object's components are created before any of them is activated, so a screen
    // component finds its document's element tree built.
    auto comps = o.components_;
    for (auto& c : comps) {
        if (c->isDestroyed() || c->created_) continue;
        c->created_ = true;
        c->onCreate();
    }
    for (auto& c : comps) {
        if (c->isDestroyed() || !c->created_ || !c->enabled() || c->activeNotified_) continue;
        // An earlier onActivate may have switched the object off or destroyed it; the remaining
        // components must then stay unactivated.
        if (o.isDestroyPending() || !o.activeInHierarchy()) break;
        c->activeNotified_ = true;
        c->onActivate();
    }
    auto children = o.children_;
    for (auto& ch : children)
        createComponents(*ch);
}
} // namespace

// Every tree is made live before the first onCreate, so a callback can attach components to any
// object of the scene and have them created at once. The copy of the roots is needed because
// onCreate may call keepAlive, which takes a root out of sceneRoots_.
void Engine::finishSceneLoad() {
    loadingScene_ = true;
    auto roots = sceneRoots_;
    for (auto& r : roots)
        setLive(*r);
    for (auto& r : roots)
        createComponents(*r);
    loadingScene_ = false;
    for (auto& s : systems_)
        s->sceneLoaded();
}

SceneObject& Engine::createObject(const std::string& name, SceneObject* parent) {
    auto o = std::make_shared<SceneObject>(*this, name);
    // Live from the start, so a component attached later gets onCreate straight away.
    o->live_ = true;
    if (parent) {
        o->setParent(parent, false);
    } else {
        sceneRoots_.push_back(o);
    }
    return *o;
}

SceneObject& Engine::copy(const SceneObject& original, SceneObject* parent) {
    auto o = cloneTree(*this, original);
    if (parent) {
        o->setParent(parent, true);
    } else {
        sceneRoots_.push_back(o);
    }
    setLive(*o);
    // Under an inactive parent the copy is live but gets no callbacks yet; objectActivationChanged
    // creates its components when the parent is switched on.
    if (o->activeInHierarchy()) createComponents(*o);
    return *o;
}

void Engine::destroy(SceneObject& o) {
    if (o.isDestroyed() || o.destroyPending_) return;
    // The flag makes collectLive skip the whole subtree from now on, and makes a second destroy
    // call do nothing.
    o.destroyPending_ = true;
    pendingDestroys_.push_back(o.weak_from_this());
}

// All components of an object are deactivated before any is destroyed, so onDeactivate can still
// use its siblings. Only those that were activated get onDeactivate. Children follow after their
// parent, and the nodes stay linked; unlinking is left to the caller.
void Engine::destroyTree(SceneObject& o) {
    if (o.destroyed_) return;
    auto comps = o.components_;
    for (auto& c : comps) {
        if (c->isDestroyed()) continue;
        if (c->activeNotified_) {
            c->activeNotified_ = false;
            c->onDeactivate();
        }
    }
    for (auto& c : comps) {
        if (c->isDestroyed()) continue;
        c->destroyed_ = true;
        c->stopAllRoutines();
        c->onDestroy();
    }
    o.destroyed_ = true;
    auto children = o.children_;
    for (auto& ch : children)
        destroyTree(*ch);
}

void Engine::destroyImmediate(SceneObject& o) {
    // Erasing the entry below can drop the last other reference to the object, so this one keeps
    // it valid until the function returns.
    std::shared_ptr<SceneObject> keep = o.shared_from_this();
    destroyTree(o);
    if (o.parent_) {
        auto& sib = o.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), keep), sib.end());
        o.parent_ = nullptr;
    } else {
        for (auto* list : {&sceneRoots_, &keepAliveRoots_})
            list->erase(std::remove(list->begin(), list->end(), keep), list->end());
    }
}

void Engine::keepAlive(SceneObject& o) {
    // Works on the root even when given a child, so the whole tree moves between the lists and
    // survives unloadScene.
    SceneObject* root = o.root();
    if (root->keepAlive_) return;
    root->keepAlive_ = true;
    auto keep = root->shared_from_this();
    auto it = std::find(sceneRoots_.begin(), sceneRoots_.end(), keep);
    if (it != sceneRoots_.end()) sceneRoots_.erase(it);
    keepAliveRoots_.push_back(keep);
}

std::vector<SceneObject*> Engine::roots() const {
    std::vector<SceneObject*> out;
    for (auto& r : sceneRoots_)
        if (!r->isDestroyed()) out.push_back(r.get());
    for (auto& r : keepAliveRoots_)
        if (!r->isDestroyed()) out.push_back(r.get());
    return out;
}

void Engine::forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    auto visit = [&](auto& self, SceneObject& o) -> void {
        if (o.isDestroyed() || o.isDestroyPending()) return;
        if (!includeInactive && !o.activeSelf()) return;
        fn(o);
        // The copy lets fn add or remove children of the visited object.
        auto children = o.children_;
        for (auto& ch : children)
            self(self, *ch);
    };
    for (auto* r : roots())
        visit(visit, *r);
}

SceneObject* Engine::findObject(const std::string& name) const {
    SceneObject* found = nullptr;
    // forEachObject cannot be stopped early, so the test on found is what keeps the first match.
    forEachObject([&](SceneObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

// Walks the real component and child lists without copying them, so fn must not add or remove
// entries. Disabled components are passed too; callers filter them. Once fn returns false, go
// makes the remaining visits return at once.
void Engine::forEachComponentWhile(const std::function<bool(Component&)>& fn) const {
    bool go = true;
    auto visit = [&](auto& self, SceneObject& o) -> void {
        if (!go || o.isDestroyed() || o.isDestroyPending() || !o.activeSelf()) return;
        for (auto& c : o.components_) {
            if (c->isDestroyed()) continue;
            if (!fn(*c)) {
                go = false;
                return;
            }
        }
        for (auto& ch : o.children_)
            self(self, *ch);
    };
    for (auto* r : roots())
        visit(visit, *r);
}

void Engine::componentAttached(Component& c) {
    SceneObject& o = c.object();
    // Nothing is lost by returning here: createComponents handles the component when the tree goes
    // live or the object becomes active.
    if (!o.live_) return;
    if (!o.activeInHierarchy() || o.isDestroyPending()) return;
    c.created_ = true;
    c.onCreate();
    // onCreate may have disabled, destroyed or already activated the component, so all three are
    // checked.
    if (c.enabled() && !c.isDestroyed() && !c.activeNotified_) {
        c.activeNotified_ = true;
        c.onActivate();
    }
}

void Engine::objectActivationChanged(SceneObject& o, bool active) {
    if (!o.live_) return;
    if (active) {
        createComponents(o);
        return;
    }
    auto visit = [&](auto& self, SceneObject& obj) -> void {
        for (auto& c : obj.components_) {
            if (c->isDestroyed() || !c->activeNotified_) continue;
            c->activeNotified_ = false;
            c->onDeactivate();
        }
        // A child that is switched off itself had its components deactivated earlier, so its
        // subtree is left out.
        for (auto& ch : obj.children_)
            if (ch->activeSelf()) self(self, *ch);
    };
    visit(visit, o);
}

} // namespace engine
