#pragma once

#include <cstdint>
#include <string>

// The layer node a form's view goes under.
enum class UIFormsType : int32_t {
    Normal = 0,
    Fixed = 1,
    Middle = 2,
    PopUp = 3,
    NoviceGuide = 4,
    Front = 5,
    Waiting = 6,
};

// How a form is stacked when it opens and closes.
enum class UIFormsShowMode : int32_t {
    Normal = 0,
    ReverseChange = 1,
    HideOther = 2,
    PopUp = 3,
    Mixed = 4,
    NoviceGuide = 5,
    Simple = 6,
};

// The modal mask drawn behind a pop-up or fixed form.
enum class UIFormsLucencyType : int32_t {
    Lucency = 0,
    Translucence = 1,
    Impenetrable = 2,
    Penetrate = 3,
    OpaqueBlack = 4,
};

// The settings of one form: its layer, show mode, mask and stacking flags.
class UIType {
  public:
    bool IsClearAllOtherView = false;
    bool IsClearReverseChange = false;
    bool IsClearPopUp = false;
    bool IsNeedPush = true;
    bool NoHidePopUp = false;
    bool IsGuide = false;
    bool CanPopMessage = false;
    bool IsOverAllPop = true;
    bool IsRefreshCurrentNormalViewWhenIsLastPopClosed = false;
    bool NeedBind = true;
    bool IsLobbyView = false;
    bool IsForcedPop = false;
    bool PopUpNeedAnime = true;
    bool IsNeedHideWhenGuiding = true;
    UIFormsType UIForms_Type = UIFormsType::Normal;
    UIFormsShowMode UIForms_ShowMode = UIFormsShowMode::Normal;
    UIFormsLucencyType UIForms_LucencyType = UIFormsLucencyType::Translucence;
    bool IsHideNormalView = false;
    std::string LinkUIName;
};
