/*
 * Fills a label from template fields on top of what Graphic reads, then brings the widths into
 * range and turns the alignment name into its enum value.
 */
#include "engine/widgets/Text.h"

#include "engine/Template.h"

namespace engine {

void Text::Configure(const Json& fields, TemplateContext& context) {
    Graphic::Configure(fields, context);
    ReadString(fields, "text", text);
    ReadInt(fields, "fontSize", fontSize);
    ReadBool(fields, "wrap", wrap);
    ReadBool(fields, "bold", bold);
    ReadColor(fields, "outlineColor", outlineColor);
    ReadFloat(fields, "outlineWidth", outlineWidth);
    ReadColor(fields, "shadowColor", shadowColor);
    ReadVector2(fields, "shadowOffset", shadowOffset);
    ReadFloat(fields, "shadowSoftness", shadowSoftness);
    if (outlineWidth < 0) outlineWidth = 0;
    if (shadowSoftness < 0) shadowSoftness = 0;
    std::string a;
    if (ReadString(fields, "alignment", a)) {
        static const char* names[] = {"upperLeft",  "upperCenter",  "upperRight",
                                      "middleLeft", "middleCenter", "middleRight",
                                      "lowerLeft",  "lowerCenter",  "lowerRight"};
        // The index is cast straight to the enum, so names must keep the order of Alignment:
        // "middleRight" at 5 gives MIDDLE_RIGHT. An unknown name leaves the alignment unchanged.
        for (int i = 0; i < 9; ++i)
            if (a == names[i]) alignment = static_cast<Alignment>(i);
    }
}

}  // namespace engine
