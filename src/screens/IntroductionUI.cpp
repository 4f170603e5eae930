/*
 * Builds a help pop-up whose figures are read from the game's own classes. Create runs Init for
 * the layer and show mode, then Redisplay, which makes the root and calls Attach; that binds the
 * close button and has ShowNumbers fill the labels.
 */
#include "screens/IntroductionUI.h"

#include <string>

#include "board/GameUI.h"
#include "board/Item.h"
#include "screens/FormViews.h"

std::shared_ptr<IntroductionUI> IntroductionUI::Create() {
    auto form = std::make_shared<IntroductionUI>();
    form->Init();
    form->Redisplay();
    return form;
}

void IntroductionUI::Init() {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
}

void IntroductionUI::Redisplay() {
    CreateAndAttachRoot(FORM_NAME);
    Attach();
}

void IntroductionUI::Attach() {
    if (!root) return;
    FormViews::Bind(*this, "CloseBtn", FormViews::Call(*this, &IntroductionUI::Close));
    ShowNumbers();
}

// The GameUI made here is a local that is not opened as a screen; its starting values give the
// prices, so a changed default shows up here without an edit.
void IntroductionUI::ShowNumbers() {
    // A game screen as it starts, before any level: its prices.
    const GameUI board;
    FormViews::Label(*this, "HintRow/Price/Text", std::to_string(board.hintPrice));
    FormViews::Label(*this, "ResetRow/Price/Text", std::to_string(board.resetPrice));
    FormViews::Label(*this, "ImageRow/Price/Text", std::to_string(board.changeImagePrice));
    FormViews::Label(*this, "Bomb/Text",
                     "炸弹块一开局就倒数" + std::to_string(Item::TOTAL_TIME) +
                         "秒，暂停也不停。倒数结束前把它和相同的图案连掉，否则就输了。");
}
