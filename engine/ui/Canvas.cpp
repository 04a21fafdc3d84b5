#include "engine/ui/Canvas.h"

#include "engine/app/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Schema.h"
#include "engine/ui/CanvasControl.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas);

void Canvas::describe(Schema& s) {
    s.field("sortOrder", sortOrder);
}

void Canvas::onCreate() {
    engine().system<UISystem>(); // places canvas rectangles every frame
}

void Canvas::onDeactivate() {
    // A control held while the layer goes away would stay pressed (a stuck pedal through the pause).
    releaseControls();
}

void Canvas::releaseControls() {
    for (auto* c : object().getComponentsInChildren<CanvasControl>(true))
        c->release();
}

} // namespace engine
