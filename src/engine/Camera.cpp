/*
 * Fills a camera's settings from template fields, after the base class has been configured with
 * the same fields and context.
 */
#include "engine/Camera.h"

#include "engine/Template.h"

namespace engine {

void Camera::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    ReadFloat(fields, "depth", depth);
    ReadFloat(fields, "orthographicSize", orthographicSize);
    ReadBool(fields, "orthographic", orthographic);
}

}  // namespace engine
