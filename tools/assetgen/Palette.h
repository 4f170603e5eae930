#pragma once

// The game's palette. docs/style.md lists the same values for the people who
// lay out the view templates; change both together.

#include <cstdint>

namespace assetgen::palette {

// Text
constexpr uint32_t TEXT_DARK = 0x6B4423;   // labels on panels and cards
constexpr uint32_t TEXT_LIGHT = 0xFFFFFF;  // labels on buttons and backgrounds
constexpr uint32_t TEXT_GOLD = 0xFFD54A;   // gold amounts
constexpr uint32_t TEXT_RED = 0xE53935;    // prices the player cannot pay

// Panels and cards
constexpr uint32_t PANEL_FACE = 0xFFF6E5;
constexpr uint32_t PANEL_FACE_LOW = 0xFCE9C8;  // bottom of the face gradient
constexpr uint32_t PANEL_EDGE = 0xE3B47A;      // 3D lower edge
constexpr uint32_t PANEL_OUTLINE = 0xB9773D;
constexpr uint32_t PANEL_INNER = 0xF6DFBA;  // inset wells inside a panel
constexpr uint32_t CARD_FACE = 0xFFFFFF;
constexpr uint32_t TITLE_BAND = 0xFF9F43;
constexpr uint32_t TITLE_BAND_LOW = 0xF57C1F;

// Buttons: top of the gradient, bottom of the gradient, 3D edge and outline
struct ButtonColors {
    uint32_t top;
    uint32_t bottom;
    uint32_t edge;
};
constexpr ButtonColors BUTTON_GREEN{0x8EE05A, 0x4DB52E, 0x2F7D1B};   // play, confirm
constexpr ButtonColors BUTTON_BLUE{0x6CC8FF, 0x2E8FE0, 0x1C5CA0};    // neutral actions
constexpr ButtonColors BUTTON_ORANGE{0xFFC65A, 0xF5901E, 0xB15A0C};  // gold, buying
constexpr ButtonColors BUTTON_RED{0xFF8A80, 0xE64A45, 0xA02626};     // close, quit
constexpr ButtonColors BUTTON_PURPLE{0xC39BFF, 0x8A5BE0, 0x5A35A0};  // rewarded video
constexpr ButtonColors BUTTON_GREY{0xDDE2E8, 0xB0B8C4, 0x7D8694};    // disabled, off

// Board
constexpr uint32_t TILE_FACE = 0xFFFDF6;
constexpr uint32_t TILE_FACE_LOW = 0xFFF0D6;
constexpr uint32_t TILE_EDGE = 0xE2BE86;
constexpr uint32_t TILE_OUTLINE = 0xC89A5C;
constexpr uint32_t SELECT = 0xFFC400;
constexpr uint32_t SELECT_DEEP = 0xFF8A00;
constexpr uint32_t BOMB = 0xFF4B2B;
constexpr uint32_t BOMB_DEEP = 0xC81E12;
constexpr uint32_t LINE_CORE = 0xFFF7B0;
constexpr uint32_t LINE_EDGE = 0xFFB300;
constexpr uint32_t STAR = 0xFFD23F;
constexpr uint32_t STAR_DEEP = 0xF29A0B;

// Shadows are this brown at a partial alpha.
constexpr uint32_t SHADOW = 0x3A2414;

}  // namespace assetgen::palette
