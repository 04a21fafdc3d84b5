/*
 * Gathers a frame from the scene and the UI and hands it to the back end. Each render call applies
 * a pending quality change, fills a view and a list of draw items from the live components, turns
 * the UI's draw list into overlay quads and text, then draws and presents. The view, items and
 * overlay are rebuilt every time; what lasts between frames is the back end, the applied quality
 * level, the missing-texture set and the capture. A back end that draws nothing skips all of it.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/AssetStore.h"
#include "engine/ui/UISystem.h"

namespace engine {

RenderSystem::RenderSystem(Engine& e) : System(e), backend_(std::make_unique<RenderBackend>()) {
    width = e.config().width;
    height = e.config().height;
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::setBackend(std::unique_ptr<RenderBackend> b) {
    // A null argument falls back to the base back end, so backend_ is never null and is used
    // unchecked elsewhere.
    backend_ = b ? std::move(b) : std::make_unique<RenderBackend>();
    // The new back end has not been given a level yet; -1 differs from any ordinary level, so the
    // next applyQuality sends it.
    appliedQuality_ = -1;
}

void RenderSystem::applyQuality() {
    // The game sets the level on the engine; the change reaches the back end before the next frame.
    const auto& levels = engine().project().qualityLevels;
    const int q = engine().qualityLevel();
    // With no levels nothing is recorded, so the check repeats next frame. It also guards the
    // clamp below, whose upper bound would otherwise be -1.
    if (q == appliedQuality_ || levels.empty()) return;
    // Keeps the level as asked, not as clamped: with 3 levels a request for 5 uses index 2, and
    // storing 5 stops it being sent again every frame.
    appliedQuality_ = q;
    backend_->setQuality(levels[std::size_t(std::clamp(q, 0, int(levels.size()) - 1))]);
}

void RenderSystem::collect(RenderView& view, std::vector<DrawItem>& items) const {
    if (const Camera* cam = Camera::main(engine())) {
        view.cameraPosition = cam->position();
        view.cameraRotation = cam->rotation();
        view.fieldOfView = cam->fieldOfView;
        view.nearClip = cam->nearClip;
        view.farClip = cam->farClip;
    } else {
        // No camera in the scene: look from behind and above the origin.
        view.cameraPosition = {0, 4, -10};
        // The direction is (0, -3, 10), aiming at a point 1 m above the origin.
        view.cameraRotation = Quat::lookRotation(Vec3{0, 1, 0} - view.cameraPosition);
    }
    // Takes a single light; without one the view keeps its default light, sky and fog values.
    if (auto* light = engine().findComponent<Light>()) {
        view.lightDirection = light->object().forward();
        view.lightColor = light->color;
        view.lightIntensity = light->intensity;
        view.ambient = light->ambient;
        view.skyTop = light->skyTop;
        view.skyHorizon = light->skyHorizon;
        view.fogStart = light->fogStart;
        view.fogEnd = light->fogEnd;
    }
    engine().forEachObject([&](SceneObject& o) {
        for (auto& c : o.components()) {
            if (c->isDestroyed() || !c->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) {
                auto* mf = o.getComponent<MeshFilter>();
                // A renderer without a filter, or whose filter holds no mesh, adds no item.
                if (!mf || !mf->mesh()) continue;
                DrawItem item;
                item.mesh = mf->mesh().get();
                item.model = o.localToWorldMatrix();
                item.material = mr->sharedMaterial();
                item.tint = mr->color;
                item.castShadows = mr->castShadows;
                items.push_back(std::move(item));
            } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(c.get())) {
                if (!sr->mesh()) continue;
                DrawItem item;
                item.mesh = sr->mesh();
                item.material = sr->material.get();
                item.tint = sr->color;
                item.castShadows = sr->castShadows;
                item.model = o.localToWorldMatrix();
                // An unset bone takes the object's own matrix instead of being skipped, which
                // would shift later bones away from their boneIndices.
                for (auto& b : sr->bones)
                    item.bones.push_back(b ? b->localToWorldMatrix() : item.model);
                // Without a bone list the object's matrix serves as bone 0, so a skinned item has
                // at least one bone.
                if (item.bones.empty()) item.bones.push_back(item.model);
                items.push_back(std::move(item));
            }
        }
    });
}

// Quads and text are added in draw-list order.
void RenderSystem::addUi(const UISystem& ui, Overlay& overlay) {
    for (const UIDrawItem& it : ui.drawList().items) {
        switch (it.kind) {
        case UIDrawItem::Kind::Fill: {
            OverlayQuad q;
            q.x = it.rect.x;
            q.y = it.rect.y;
            q.w = it.rect.width;
            q.h = it.rect.height;
            q.color = it.color;
            overlay.quad(q);
            break;
        }
        case UIDrawItem::Kind::Image: {
            std::shared_ptr<Texture> tex;
            try {
                tex = engine().assets().load<Texture>(it.texture);
            } catch (const std::exception& e) {
                // A missing picture must not stop the game; say so once per path.
                if (missingTextures_.insert(it.texture).second) Log::warning(e.what());
                // Leaves the switch as well and goes on to the next UI item.
                continue;
            }
            const ImagePlacement place =
                fitImage(it.rect, Vec2{float(tex->width), float(tex->height)}, it.fit);
            OverlayQuad q;
            q.x = place.dest.x;
            q.y = place.dest.y;
            q.w = place.dest.width;
            q.h = place.dest.height;
            q.u0 = place.uv.x;
            q.v0 = place.uv.y;
            // The placement gives a corner and a size while the quad wants two corners: x 0.25
            // with width 0.5 becomes u0 0.25 and u1 0.75.
            q.u1 = place.uv.x + place.uv.width;
            q.v1 = place.uv.y + place.uv.height;
            q.color = it.color;
            // Only a raw pointer is passed on and tex ends with this case, so drawing relies on
            // another owner keeping the texture until drawFrame returns.
            q.texture = tex.get();
            overlay.quad(q);
            break;
        }
        case UIDrawItem::Kind::Text: {
            OverlayText t;
            t.x = it.rect.x;
            t.y = it.rect.y;
            t.text = it.text;
            t.fontSize = it.fontSize;
            t.color = it.color;
            overlay.text(t);
            break;
        }
        }
    }
}

void RenderSystem::render() {
    // Returning here also leaves framesDrawn_ and the captured pixels untouched.
    if (!backend_->drawsAnything()) return;
    applyQuality();
    RenderView view;
    std::vector<DrawItem> items;
    collect(view, items);
    Overlay overlay;
    addUi(engine().system<UISystem>(), overlay);
    static const std::vector<DebugLine> kNone;
    backend_->drawFrame(width, height, view, items, debugDraw ? Log::debugLines() : kNone, overlay);
    ++framesDrawn_;
    // Must come before present, which swaps the buffers; the pixels just drawn may not be readable
    // afterwards.
    if (captureFrames) backend_->readPixels(captured_, capturedW_, capturedH_);
    backend_->present();
}

} // namespace engine
