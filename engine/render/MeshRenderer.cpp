/*
 * Registers both renderer components and binds their scene-data fields; no drawing happens here,
 * as RenderSystem::collect reads the values each time it gathers a frame.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer);
ENGINE_REGISTER_COMPONENT(SkinnedMeshRenderer);

void MeshRenderer::describe(Schema& s) {
    s.field("color", color);
    s.field("material", material);
    s.field("castShadows", castShadows);
}

void SkinnedMeshRenderer::describe(Schema& s) {
    s.field("color", color);
    s.field("material", material);
    s.field("sharedMesh", sharedMesh);
    s.field("bones", bones);
    s.field("castShadows", castShadows);
}

} // namespace engine
