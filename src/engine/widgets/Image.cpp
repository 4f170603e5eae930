/*
 * Fills an image from template fields on top of what Graphic reads: the sprite, how it is drawn
 * and how a partial fill runs.
 */
#include "engine/widgets/Image.h"

#include "engine/Template.h"

namespace engine {

void Image::Configure(const Json& fields, TemplateContext& context) {
    Graphic::Configure(fields, context);
    std::string spritePath;
    if (ReadString(fields, "sprite", spritePath)) sprite = Assets::Load<Sprite>(spritePath);
    std::string t;
    if (ReadString(fields, "imageType", t)) {
        // A name that is read but not known gives SIMPLE; when no name is read, the type stays as
        // it was. The fill method below works the same way, falling to HORIZONTAL.
        if (t == "sliced")
            type = ImageType::SLICED;
        else if (t == "filled")
            type = ImageType::FILLED;
        else
            type = ImageType::SIMPLE;
    }
    std::string m;
    if (ReadString(fields, "fillMethod", m)) {
        if (m == "vertical")
            fillMethod = FillMethod::VERTICAL;
        else if (m == "radial360")
            fillMethod = FillMethod::RADIAL360;
        else
            fillMethod = FillMethod::HORIZONTAL;
    }
    ReadFloat(fields, "fillAmount", fillAmount);
    ReadInt(fields, "fillOrigin", fillOrigin);
    ReadBool(fields, "fillClockwise", fillClockwise);
    ReadBool(fields, "preserveAspect", preserveAspect);
}

}  // namespace engine
