/*
 * Holds compile-time constants only: no state, no methods, nothing that needs an instance. The
 * strings are names that the compiler cannot check against the assets, so a wrong one shows itself
 * only at run time.
 */
#pragma once

// Fixed paths, tags, node names and mask colours of the forms framework.
struct SysDefine {
    static constexpr const char* SYS_PATH_CANVAS = "Prefabs/UIBase/UICanvas";
    static constexpr const char* SYS_PATH_UICAMERA = "Prefabs/UIBase/UICamera";
    static constexpr const char* SYS_PATH_WAITING_PANEL = "Prefabs/UIBase/WaitingPanel";
    static constexpr const char* SYS_PATH_UIFormConfigJson = "Config/Index/PrefabPathJson";
    static constexpr const char* SYS_PATH_SpriteConfigJson = "Config/Index/SpriteIndex";
    static constexpr const char* SYS_PATH_ConfigJson = "Config/Index/ConfigIndex";

    static constexpr const char* SYS_TAG_CANVAS = "_TagCanvas";
    static constexpr const char* SYS_TAG_UICAMERA = "_TagUICamera";

    static constexpr const char* SYS_CANVAS_NORMAL_NODE_NAME = "Normal";
    static constexpr const char* SYS_CANVAS_FIXED_NODE_NAME = "Fixed";
    static constexpr const char* SYS_CANVAS_POPUP_NODE_NAME = "PopUp";
    static constexpr const char* SYS_CANVAS_WAITING_NODE_NAME = "Waiting";
    static constexpr const char* SYS_CANVAS_FRONT_NODE_NAME = "Front";
    static constexpr const char* SYS_CANVAS_MIDDLE_NODE_NAME = "Middle";
    static constexpr const char* SYS_CANVAS_NOVICE_NODE_NAME = "Novice";
    static constexpr const char* SYS_CANVAS_BLOCK_NODE_NAME = "BlockInput";
    static constexpr const char* SYS_CANVAS_UISCRIPTS_NODE_NAME = "_UIScripts";
    static constexpr const char* SYS_CANVAS_POPLAYERMASK_NODE_NAME = "PopLayerMask";
    static constexpr const char* SYS_CANVAS_FIXEDLAYERMASK_NODE_NAME = "FixedLayerMask";

    // Each mask kind has two numbers on a scale from 0 to 1, a colour level and an alpha. This one
    // is white with alpha 0, so it adds no visible tint.
    static constexpr float SYS_UIMASK_LUCENCY_COLOR_RGB = 1.0f;
    static constexpr float SYS_UIMASK_LUCENCY_COLOR_RGB_A = 0.0f;
    static constexpr float SYS_UIMASK_TRANSLUCENCY_COLOR_RGB = 0.0f;
    // 180 of 255 gives about 0.706. The float suffixes matter: with integers the division would
    // give 0.
    static constexpr float SYS_UIMASK_TRANSLUCENCY_COLOR_RGB_A = 180.0f / 255.0f;
    static constexpr float SYS_UIMASK_IMPENETRABLE_COLOR_RGB = 0.0f;
    // About 0.784, so it darkens more than the 0.706 above over the same black.
    static constexpr float SYS_UIMASK_IMPENETRABLE_COLOR_RGB_A = 200.0f / 255.0f;
    static constexpr float SYS_UIMASK_OPAQUE_BLACK_COLOR_RGB = 0.0f;
    static constexpr float SYS_UIMASK_OPAQUE_BLACK_COLOR_RGB_A = 1.0f;

    static constexpr float SYS_UICAMERA_DEPTH_INCREMENT = 100;
};
