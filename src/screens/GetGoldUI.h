#pragma once

#include <cstdint>
#include <memory>

#include "ui/UIBase.h"

// The gold pop-up: spinning rays behind a coin and "x" with the amount gained.
// A tap anywhere on it closes it.
class GetGoldUI : public UIBase {
    PL_FORM(GetGoldUI)

  public:
    static constexpr float SPIN_SECONDS = 3;  // one full turn of the rays

    std::int32_t gold = 0;

    static std::shared_ptr<GetGoldUI> Create(int gold);
    void Init(int gold);
    void Attach();
};
