#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/widgets/Canvas.h"
#include "ui/FormHost.h"
#include "ui/UIBase.h"

class WaitingPanel;

// The registry of open forms: names in the order they were registered; one form per name.
class UIFormRegistry {
  public:
    bool Contains(const std::string& name) const;
    std::shared_ptr<UIBase> Get(const std::string& name) const;
    // Refuses (with an error) a name that is already registered.
    bool Add(const std::string& name, std::shared_ptr<UIBase> form);
    bool Remove(const std::string& name);
    // The name a form is registered under, or "".
    std::string NameOf(const UIBase* form) const;
    std::vector<std::string> Names() const;
    std::vector<std::shared_ptr<UIBase>> Forms() const;
    size_t Count() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    void Clear() { entries.clear(); }

  private:
    std::vector<std::pair<std::string, std::shared_ptr<UIBase>>> entries;
};

// The single forms manager: the UI root (canvas and camera), the registry, the
// normal stack and the pop-up stack, the opening and closing rules of every
// show mode, the input block and the waiting panel. Forms reach it as their
// FormHost (ui/FormHost.h). The registry, the stacks and the layer nodes belong
// to the one manager object (GetInstance); outside it they are read only,
// through Registry, NormalStack, PopUpStack and LayerNode. (The tests reach the
// rest through UIManagerTestPeer.)
class UIManager : public engine::Component, public FormHost {
    PL_COMPONENT(UIManager)
  public:
    using FormPtr = std::shared_ptr<UIBase>;

    static constexpr const char* LobbyUIName = "MainUI";
    static constexpr float CloseAnimaDurration = 0.15f;
    engine::Ref<engine::Camera> uiCamera;
    engine::Ref<engine::Canvas> uiCanvas;
    engine::Ref<WaitingPanel> _waitingPanel;
    float viewZGap = -200;
    int blockCount = 0;

    static UIManager* GetInstance();
    // The manager without creating one (null when there is none).
    static UIManager* Peek() { return _Instance.Get(); }

    // --- what is open (all empty while there is no manager)
    // Every open form by name, in the order they were registered.
    static const UIFormRegistry& Registry();
    // The normal stack and the pop-up stack, bottom first.
    static const std::vector<FormPtr>& NormalStack();
    static const std::vector<FormPtr>& PopUpStack();
    static bool OnPopUpStack(const UIBase* form);
    // The layer node of a form type (null for Waiting: such views stay where they are built).
    engine::Transform* LayerNode(UIFormsType type) const;

    // --- opening
    bool ShowUIForm(FormPtr form) override;
    void AddNormalUIToStack(FormPtr form) override;
    int GetBaseNodeSortingOrder(UIFormsType type) const;
    FormPtr GetCurrentNormalView() const;
    FormPtr PopFromNormalUIFroms();
    void ForcePopupView(FormPtr form);
    void ShowLobbyView();
    FormPtr GetLobbyView() const;
    template <class T>
    bool TryGetAView(std::shared_ptr<T>& view) const {
        view.reset();
        for (auto& form : _DicALLUIForms.Forms())
            if (auto t = std::dynamic_pointer_cast<T>(form)) {
                view = t;
                return true;
            }
        return false;
    }
    void SetTransToNormalNode(engine::Transform* trans);
    void AddToFrontNode(engine::Transform* trans);
    void ResetUiCamera();
    void Destroy();

    // --- closing and returning
    bool CloseOrReturnUIForms(const std::string& uiNameStr) override;
    void ExitUIFormsCache(const std::string& uiName);
    void ExitMixUIFormsCache(const std::string& uiName);
    void ExitUIFormsFromCacheAndShowOther();
    void PopPopUpForms(FormPtr form);
    void CloseGuide(FormPtr form);
    void CloseSimple(FormPtr form);
    void DestroyUIForm(FormPtr form);
    void CloseBindedUiForms(FormPtr form) override;
    bool RedisplayPopupForms();
    void RefreshCurrentView();
    void ReDispalyUIForm(const std::string& uiName);
    void BackAView() override;
    void BackAViewToTop();
    void FadOutClose(std::function<void()> closeAction) override;
    std::vector<FormPtr> GetCurrentShowingUIForms() const;
    bool IsShowingPopView() const;
    bool IsShowingPopView(const std::string& name) const;
    bool HasShowingPopupView() const;
    bool IsInLeagueView() const;
    bool IsCurrentViewLeagueView() const;
    template <class T>
    void ClearPopUIByType() {
        ClearPopUIByTypeName(typeid(T));
    }
    void ClearPopUIByTypeName(const std::type_info& type);
    void ClearPopUI();
    void DestroyAndClearNormalUI();
    void DestroyAllUIForm();
    void ClearAllCache();
    void ClearNormalStackExceptLobby();

    // --- input block and waiting panel
    void ShowBlock();
    void HideBlock();
    void SetBlockActive();
    WaitingPanel* ShowWaitingPanel(const std::string& content, bool showLogoBg = false,
                                   bool needDelayShow = true);
    void HideWaitingPanel(bool trueHide = false);

  protected:
    void Awake() override;
    void Update() override;

  private:
    friend class UIManagerTestPeer;

    static inline engine::Ref<UIManager> _Instance;
    UIFormRegistry _DicALLUIForms;
    std::vector<FormPtr> _StaNormalUIForms;
    std::vector<FormPtr> _StaPopUpForms;

    engine::Ref<engine::Transform> _CanvasTransform;
    engine::Ref<engine::Transform> _CanTransformNormal, _CanTransformFixed, _CanTransformFront,
        _CanTransformMiddle, _CanTransformPopUp, _CanTransformNovice, _CanTransformWaiting,
        _CanTransformBlock;
    engine::Ref<engine::Transform> fadeOutBlackImage;
    FormPtr lastNormalUiBase;
    std::map<UIFormsType, int> baseNodeOrderDic;
    engine::Sequence closeFadeSequence;

    void InitRootCanvasLoading();
    // The steps of the opening and closing rules.
    void EnterUIFormsCache(FormPtr form);
    void PushPopUpForms(FormPtr form);
    void EnterUIFormToCacheHideOther(FormPtr form);
    void EnterUIFormToCacheMix(FormPtr form);
    void ShowNoviceGuideView(FormPtr form);
    void ShowSimpleView(FormPtr form);
    void AttachNoviceRoot(FormPtr form);
    void AttachUIRoot(FormPtr form);
    void ResetUISortingOrder(FormPtr form);
    void RemoveFromStack(FormPtr form);
    void CloseLastNormalUI(FormPtr form);
    void HideShowingPopView();
    void ManagePopupForms(FormPtr form);
    void RemoveFadeOutBlackImage();
    void DestroyAllUINormalRoots();
    void ClearFixedUIFrom();
    void ClearNormalCache();
    void ClearPopUpStack();
    void ClearAllShowForms();
    void SetBaseNodeOrderDic();
    void InitWaitingPanel();
};
