/*
 * Registers the light component and exposes its colour, intensity, sky and fog values to the
 * schema under their field names.
 */
#include "engine/render/Light.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Light);

void Light::describe(Schema& s) {
    s.field("color", color);
    s.field("intensity", intensity);
    s.field("ambient", ambient);
    s.field("skyTop", skyTop);
    s.field("skyHorizon", skyHorizon);
    s.field("fogStart", fogStart);
    s.field("fogEnd", fogEnd);
}

} // namespace engine
