// The level check's chart: one bar per level, the level's time limit as a
// pale bar with the median seconds the bot used filled in from the bottom,
// drawn as a small offscreen scene of images and labels.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/LevelChecker.h"
#include "app/PlayerModel.h"
#include "board/BoardModel.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Text;

// Splits 0xRRGGBB into channels from 0 to 1: 0x2F6FD0 gives 47/255, 111/255 and 208/255, about
// 0.18, 0.44 and 0.82.
constexpr Color Hex(unsigned rgb, float alpha = 1) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            alpha};
}

constexpr Color BACKGROUND = Hex(0xF6F4EF);
constexpr Color PLOT = Hex(0xFFFFFF);
constexpr Color GRID = Hex(0xE4E1DA);
constexpr Color AXIS = Hex(0x4A4F5C);
constexpr Color INK = Hex(0x262A35);
constexpr Color MUTED = Hex(0x6B7080);
constexpr Color LIMIT = Hex(0xD3DDEA);
constexpr Color USED = Hex(0x2F6FD0);
constexpr Color FLAGGED = Hex(0xE0492B);
// The players' bars, in the order of the players file (more players reuse them).
constexpr Color PLAYER_COLORS[] = {Hex(0x8DB8E8), Hex(0x2F6FD0), Hex(0x17345F), Hex(0x7A9A3A),
                                   Hex(0xB07AC0)};
constexpr Color TARGET = Hex(0xE09A2B);

// The chart is laid out on a canvas of at least CHART_WIDTH x CHART_HEIGHT
// units, stretched evenly over the picture; everything is placed by its
// top-left corner, y down.
class ChartScene {
  public:
    // The root's size is in layout units, not in pixels of the picture. Every box and label
    // becomes a direct child of it, so destroying the root takes down the whole chart.
    ChartScene(float width, float height) {
        _root = GameObject::Create("LevelCheckChart", true);
        _root->AddComponent<engine::Canvas>();
        _root->GetAnchoredRect()->sizeDelta = {width, height};
    }
    // Runs on every return once the scene is built, a failed write included. ProcessDestruction
    // follows at once so that the teardown does not wait for a later call.
    ~ChartScene() {
        engine::Destroy(_root);
        engine::World::ProcessDestruction();
    }
    ChartScene(const ChartScene&) = delete;
    ChartScene& operator=(const ChartScene&) = delete;

    // Both anchors and the pivot sit at the top left, where anchored positions grow upwards, hence
    // the minus: y 28 becomes -28. Children are added in the order of the calls, and the drawing
    // below counts on later ones covering earlier ones.
    GameObject* Place(const std::string& name, float x, float y, float w, float h) {
        GameObject* go = GameObject::Create(name, true);
        go->GetTransform()->SetParent(_root->GetTransform(), false);
        engine::AnchoredRect* rt = go->GetAnchoredRect();
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->anchoredPosition = {x, -y};
        rt->sizeDelta = {w, h};
        return go;
    }

    void Box(const std::string& name, float x, float y, float w, float h, Color color) {
        Place(name, x, y, w, h)->AddComponent<engine::Image>()->color = color;
    }

    // Wrapping is off, so a text wider than its box stays on one line. The label is returned for
    // callers that adjust it further, as the seconds axis title does.
    Text* Label(const std::string& name, const std::string& text, float x, float y, float w,
                float h, int size, Color color, Text::Alignment alignment, bool bold = false) {
        Text* label = Place(name, x, y, w, h)->AddComponent<Text>();
        label->text = text;
        label->fontSize = size;
        label->color = color;
        label->alignment = alignment;
        label->wrap = false;
        label->bold = bold;
        return label;
    }

    GameObject* Root() const { return _root; }

  private:
    GameObject* _root = nullptr;
};

// A round step for the seconds axis: about five to eight ticks up to top.
int SecondsStep(double top) {
    // Takes the first step that needs at most eight intervals. For 300 seconds, 25 would need
    // twelve and 50 needs six, so the step is 50. A small top gets fewer intervals: 10 seconds
    // gives two of 5.
    for (int step : {5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000})
        if (top / step <= 8) return step;
    // Reached only above 40000 seconds, where 5000 is too fine. The step is then a multiple of
    // 10000: 100000 / 8 / 10000 is 1.25, rounded up to 2, so 20000.
    return static_cast<int>(std::ceil(top / 8 / 10000) * 10000);
}

// The slide rule as an arrow: down, left, up, right, rotating; none without a slide.
std::string SlideArrow(int moveType) {
    switch (moveType) {
        case SlideRule::DOWN:
            return "↓";
        case SlideRule::LEFT:
            return "←";
        case SlideRule::UP:
            return "↑";
        case SlideRule::RIGHT:
            return "→";
        case SlideRule::ROTATING:
            return "↻";
        default:
            return "";
    }
}

// Seconds as a bar shows them: whole from 10 on, else with a tenth.
std::string ShortSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, seconds >= 10 ? "%.0f" : "%.1f", seconds);
    return text;
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

bool WriteDifficultyChart(const std::vector<LevelVerdict>& verdicts, int runsPerLevel,
                          const std::string& pngPath, std::string& error, int width, int height) {
    // Empty predictions switch the pass-rate panel off, and the curve player 0 is then not looked
    // at.
    return WriteDifficultyChart(verdicts, {}, 0, runsPerLevel, pngPath, error, width, height);
}

// Works from back to front: header and legend, the pass-rate panel when there are predictions, the
// seconds bars, then axes, titles and summary, and last the picture is written. Positions are
// computed in layout units, so a change to one margin moves whatever is derived from it.
bool WriteDifficultyChart(const std::vector<LevelVerdict>& verdicts,
                          const std::vector<LevelPrediction>& predictions, size_t curvePlayer,
                          int runsPerLevel, const std::string& pngPath, std::string& error,
                          int width, int height) {
    // Size and font are checked before the scene is built, so these refusals leave nothing to tear
    // down.
    if (width < 400 || height < 300) {
        error = "a chart needs at least 400x300 pixels";
        return false;
    }
    if (!engine::Fonts::IsReady()) {
        error = "the chart needs a font";
        return false;
    }
    // Units per pixel the same both ways; the side with room to spare gets longer.
    const float scale = std::min(static_cast<float>(width) / CHART_WIDTH,
                                 static_cast<float>(height) / CHART_HEIGHT);
    // Dividing by the smaller ratio keeps the canvas at least 1600 x 900 units, so the fixed
    // offsets below fit at every accepted size. A picture of 800 x 900 has scale 0.5 and a canvas
    // of 1600 x 1800; one of 3200 x 1800 has scale 2 and a canvas of 1600 x 900.
    const float W = static_cast<float>(width) / scale, H = static_cast<float>(height) / scale;
    ChartScene chart(W, H);
    chart.Box("Background", 0, 0, W, H, BACKGROUND);

    // Header: the title and what the bars say on the left, the legend on the right.
    const float left = 120, right = W - 48, bottom = H - 136;
    // With the players' predictions the upper part of the picture shows their
    // pass rates and the seconds bars stand below.
    const bool passPanel = !predictions.empty();
    // On a canvas 900 high, bottom is 764, so the pass panel runs from 176 to about 441 and the
    // seconds plot starts at about 497. The gap of 56 between them carries the players' legend.
    const float passTop = 176, passBottom = passPanel ? passTop + (bottom - passTop) * 0.45f : 0;
    const float top = passPanel ? passBottom + 56 : 176;
    const float plotW = right - left, plotH = bottom - top;
    chart.Label("Title", "PairLink: difficulty by level", left, 28, plotW, 52, 40, INK,
                Text::Alignment::UPPER_LEFT, true);
    const std::string runs = std::to_string(runsPerLevel) + (runsPerLevel == 1 ? " run" : " runs");
    // The count comes from the first level's first player and stands for the whole chart. Both
    // lists are checked for being empty before front() is called, which is undefined on an empty
    // vector.
    const std::string deals =
        passPanel && !predictions.front().players.empty()
            ? std::to_string(predictions.front().players.front().deals) + " deals per level"
            : std::string();
    chart.Label("Subtitle",
                passPanel ? "Above: each simulated player's pass rate (" + deals +
                                "). Below: the bot's median seconds (" + runs + ")"
                          : "Median seconds the bot used of each level's time limit (" + runs +
                                " per level); above a bar: runs won",
                left, 90, plotW * 0.7f, 30, 20, MUTED, Text::Alignment::UPPER_LEFT);
    struct LegendEntry {
        const char* name;
        const char* text;
        Color color;
    };
    const LegendEntry legend[] = {{"Limit", "time limit", LIMIT},
                                  {"Used", "median time used", USED},
                                  {"Flagged", "flagged: won in under half its runs", FLAGGED}};
    const float legendW = 380, legendX = right - legendW - 16;
    // Three rows of 34 and a margin of 8 above and below; the loop's 32 is the frame's top of 24
    // plus that margin. A further entry needs both the 3 here and the loop's bound changed.
    chart.Box("LegendFrame", legendX - 16, 24, legendW + 32, 3 * 34 + 16, PLOT);
    for (int i = 0; i < 3; ++i) {
        const float y = 32 + 34.0f * static_cast<float>(i);
        const std::string name = std::string("Legend") + legend[i].name;
        chart.Box(name + "Swatch", legendX, y + 4, 26, 22, legend[i].color);
        chart.Label(name, legend[i].text, legendX + 40, y, legendW - 44, 30, 22, INK,
                    Text::Alignment::MIDDLE_LEFT);
    }

    if (passPanel) {
        const float panelH = passBottom - passTop;
        chart.Box("PassPlot", left, passTop, plotW, panelH, PLOT);
        // A rate from 0 to 1 runs from the panel's bottom up to its top. Since y grows downwards,
        // a higher rate gives a smaller y.
        auto yRate = [&](double rate) { return passBottom - static_cast<float>(rate) * panelH; };
        for (int pct = 0; pct <= 100; pct += 25) {
            const float y = yRate(pct / 100.0);
            const std::string name = "PassTick" + std::to_string(pct);
            // Zero gets no grid line because the axis is drawn there.
            if (pct > 0) chart.Box(name + "Grid", left, y - 1, plotW, 2, GRID);
            chart.Box(name + "Mark", left - 8, y - 1, 8, 2, AXIS);
            chart.Label(name, std::to_string(pct) + "%", left - 116, y - 16, 100, 32, 20, INK,
                        Text::Alignment::MIDDLE_RIGHT);
        }
        const size_t count = predictions.size();
        const float slot = plotW / static_cast<float>(count);
        // The first level's player count sets the bar width and the legend for all levels, so the
        // levels are expected to list the same players in the same order.
        const size_t players = predictions.front().players.size();
        const float groupW = std::max(3.0f, slot * 0.78f);
        // The inner max avoids a division by zero when there are no players. With 10 levels and 3
        // players on a canvas 1600 wide, a slot is 143.2, a group about 111.7 and a bar about
        // 37.2.
        const float barW =
            std::max(1.0f, groupW / static_cast<float>(std::max<size_t>(players, 1)));
        for (size_t i = 0; i < count; ++i) {
            const LevelPrediction& lp = predictions[i];
            const std::string name = "Pass" + std::to_string(lp.level.level);
            const float x0 = left + slot * (static_cast<float>(i) + 0.5f) - groupW / 2;
            for (size_t p = 0; p < lp.players.size(); ++p) {
                const float y = yRate(lp.players[p].PassRate());
                const Color color = PLAYER_COLORS[p % std::size(PLAYER_COLORS)];
                // Each bar is one unit narrower than its share, which leaves a gap to its
                // neighbour, but never thinner than one unit.
                chart.Box(name + lp.players[p].player, x0 + barW * static_cast<float>(p), y,
                          std::max(1.0f, barW - 1), passBottom - y, color);
            }
            // The target of the curve's player: a line across the group.
            const float ty = yRate(lp.target);
            // Added after the group's bars so that it lies over them, and two units wider on each
            // side so that it shows beside them.
            chart.Box(name + "Target", x0 - 2, ty - 2, groupW + 4, 4, TARGET);
            // The label spans the whole slot at the top of the panel, whatever the heights of the
            // bars.
            if (lp.curveBreak)
                chart.Label(name + "Break", "break", x0 - slot / 2 + groupW / 2, passTop + 4, slot,
                            22, slot >= 40 ? 16 : 12, FLAGGED, Text::Alignment::UPPER_CENTER, true);
        }
        chart.Box("PassAxisX", left - 8, passBottom - 1, plotW + 8, 2, AXIS);
        chart.Box("PassAxisY", left - 1, passTop, 2, panelH + 8, AXIS);
        // Which bar is which player, under the pass panel.
        float lx = left;
        // Entries stand 250 apart, the 30 before a label plus its width of 220. lx ends up after
        // the last player, where the target's entry goes.
        for (size_t p = 0; p < players; ++p) {
            const std::string& who = predictions.front().players[p].player;
            chart.Box("PassLegend" + who + "Swatch", lx, passBottom + 16, 22, 20,
                      PLAYER_COLORS[p % std::size(PLAYER_COLORS)]);
            chart.Label("PassLegend" + who, who + " pass rate", lx + 30, passBottom + 10, 220, 32,
                        20, INK, Text::Alignment::MIDDLE_LEFT);
            lx += 250;
        }
        // The index is checked against the first level's players, so one out of range picks a
        // general word instead of reading past the list.
        const std::string curveName = curvePlayer < players
                                          ? predictions.front().players[curvePlayer].player
                                          : std::string("player");
        // A strip 4 high, like the target line itself, set lower than the players' swatches to sit
        // level with the middle of its text.
        chart.Box("PassLegendTargetSwatch", lx, passBottom + 24, 22, 4, TARGET);
        chart.Label("PassLegendTarget", "target for the " + curveName + " player", lx + 30,
                    passBottom + 10, 360, 32, 20, INK, Text::Alignment::MIDDLE_LEFT);
    }

    // The seconds axis reaches past the longest limit to a round number.
    double most = 0;
    // The medians count as well as the limits, so a bar that goes past its limit still fits under
    // the top of the axis.
    for (const LevelVerdict& v : verdicts) {
        most = std::max(most, static_cast<double>(v.level.timeLimit));
        if (v.medianSeconds) most = std::max(most, *v.medianSeconds);
    }
    // With no level, or no limit and no median above zero, axisTop would be 0 and yOf would divide
    // by it. 60 gives a plain axis with a step of 10.
    if (most <= 0) most = 60;
    const int step = SecondsStep(most);
    // Rounded up to a whole number of steps: a longest value of 310 has step 50, needs 6.2 steps,
    // and gets 7, so the axis ends at 350. A value already on a step stays as it is.
    const double axisTop = std::ceil(most / step) * step;
    auto yOf = [&](double seconds) {
        return bottom - static_cast<float>(seconds / axisTop) * plotH;
    };

    chart.Box("Plot", left, top, plotW, plotH, PLOT);
    // axisTop is a multiple of step, so the last tick falls exactly on the top of the plot.
    for (int s = 0; s <= static_cast<int>(axisTop); s += step) {
        const float y = yOf(s);
        const std::string name = "Tick" + std::to_string(s);
        if (s > 0) chart.Box(name + "Grid", left, y - 1, plotW, 2, GRID);
        chart.Box(name + "Mark", left - 8, y - 1, 8, 2, AXIS);
        chart.Label(name, std::to_string(s), left - 116, y - 16, 100, 32, 20, INK,
                    Text::Alignment::MIDDLE_RIGHT);
    }

    // One slot per level; labels thin out when the levels are many.
    const size_t n = std::max<size_t>(verdicts.size(), 1);
    // n is at least 1, which keeps this division valid for an empty check.
    const float slot = plotW / static_cast<float>(n);
    const float barW = std::max(2.0f, slot * 0.62f);
    // A number needs about 36 units. For 100 levels a slot is 14.32 wide on a 1600 canvas, 36 /
    // 14.32 is about 2.5, and every third level is numbered.
    const size_t labelEvery =
        static_cast<size_t>(std::max(1.0f, std::ceil(36.0f / std::max(slot, 1.0f))));
    // Each kind of label disappears once its slot is too narrow. On a canvas 1600 wide the plot is
    // 1432, so seconds show for up to 39 levels, wins for up to 47 and marks for up to 59.
    const bool winLabels = slot >= 30;
    const bool markers = slot >= 24;
    const bool secondsLabels = slot >= 36;
    for (size_t i = 0; i < verdicts.size(); ++i) {
        const LevelVerdict& v = verdicts[i];
        const std::string name = "Level" + std::to_string(v.level.level);
        const float cx = left + slot * (static_cast<float>(i) + 0.5f);
        const float x = cx - barW / 2;
        // A limit below zero is drawn as zero, which gives a bar of no height instead of a box
        // with a negative one.
        const float limitTop = yOf(std::max(0, v.level.timeLimit));
        chart.Box(name + "Limit", x, limitTop, barW, bottom - limitTop, LIMIT);
        const Color fill = v.flagged ? FLAGGED : USED;
        // A level without a median keeps only its pale limit bar. The used bar is added after the
        // limit bar and has the same width, so it covers the lower part, or all of it when the
        // median is over the limit.
        if (v.medianSeconds) {
            const float usedTop = yOf(*v.medianSeconds);
            chart.Box(name + "Used", x, usedTop, barW, bottom - usedTop, fill);
            // The seconds on the filled part when it is tall enough, else just above it.
            if (secondsLabels) {
                // 30 units leave room for the label's height of 22 and its offset of 4. White
                // reads on the fill; above the bar the label takes the fill's own colour.
                const bool inside = bottom - usedTop >= 30;
                chart.Label(name + "Seconds", ShortSeconds(*v.medianSeconds), cx - slot / 2,
                            inside ? usedTop + 4 : usedTop - 24, slot, 22, 16,
                            inside ? Color::White() : fill, Text::Alignment::UPPER_CENTER, true);
            }
        }
        // The win label stands above the taller of the two bars, which is the smaller y.
        if (winLabels) {
            const float labelTop =
                std::min(limitTop, v.medianSeconds ? yOf(*v.medianSeconds) : limitTop);
            // "?" tells a level whose runs all failed to answer from one the bot lost every time,
            // which shows as "0/5" for five runs. If only some failed to answer, the wins are
            // still set against all runs.
            const std::string wins = v.answered == 0 && v.runs > 0
                                         ? "?"
                                         : std::to_string(v.wins) + "/" + std::to_string(v.runs);
            chart.Label(name + "Wins", wins, cx - slot / 2, labelTop - 28, slot, 26,
                        slot >= 40 ? 18 : 15, v.flagged ? FLAGGED : MUTED,
                        Text::Alignment::LOWER_CENTER, v.flagged);
        }
        // The last level is numbered even when it is not on the regular step, so the end of the
        // range can be read.
        if (i % labelEvery == 0 || i + 1 == verdicts.size()) {
            chart.Box(name + "Mark", cx - 1, bottom, 2, 8, AXIS);
            chart.Label(name + "Number", std::to_string(v.level.level), cx - 40, bottom + 12, 80,
                        28, 20, INK, Text::Alignment::UPPER_CENTER);
        }
        // Empty for a level with neither a slide nor a bomb, and then no label is made.
        const std::string marks = SlideArrow(v.level.moveType) + (v.level.haveBomb ? "💣" : "");
        if (markers && !marks.empty())
            chart.Label(name + "Marks", marks, cx - slot / 2, bottom + 42, slot, 26, 18, MUTED,
                        Text::Alignment::UPPER_CENTER);
    }
    // The plot and its axis up to 60 are drawn even without levels, and this text goes over them.
    if (verdicts.empty())
        chart.Label("Empty", "no levels were checked", left, top, plotW, plotH, 28, MUTED,
                    Text::Alignment::MIDDLE_CENTER);

    // The axes over the bars, and their titles.
    chart.Box("AxisX", left - 8, bottom - 1, plotW + 8, 2, AXIS);
    chart.Box("AxisY", left - 1, top, 2, plotH + 8, AXIS);
    // The row at H - 54 is shared by three texts over the same box: the key of the marks on the
    // left, this title in the middle and the summary on the right. Lengthening one can run it into
    // another.
    chart.Label("AxisXTitle", "level", left, H - 54, plotW, 36, 26, INK,
                Text::Alignment::MIDDLE_CENTER, true);
    // Made as wide as the plot is high, because the turn below makes its width run along the axis.
    // The position 0, 0 is only provisional.
    Text* yTitle = chart.Label("AxisYTitle", "seconds", 0, 0, plotH, 36, 26, INK,
                               Text::Alignment::MIDDLE_CENTER, true);
    // Turned a quarter about its own centre, standing left of the tick labels.
    engine::AnchoredRect* rt = yTitle->GetGameObject()->GetAnchoredRect();
    // Place() put the pivot at the top left, and the turn would swing the label around that
    // corner. With the pivot in the middle, the position below is the label's centre, still
    // measured from the canvas's top left: 30 across and halfway down the plot.
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {30, -(top + plotH / 2)};
    yTitle->GetTransform()->SetLocalEulerAngles({0, 0, 90});

    // Summary under the level numbers, on the right.
    int flagged = 0;
    // The share is taken from sums, so long levels weigh more: 30 of 60 seconds and 100 of 300
    // give 130 / 360, or 36.1%, not the average of 50% and 33.3%. Levels without a median add to
    // neither sum.
    double used = 0, limit = 0;
    for (const LevelVerdict& v : verdicts) {
        if (v.flagged) ++flagged;
        if (v.medianSeconds) {
            used += *v.medianSeconds;
            limit += v.level.timeLimit;
        }
    }
    std::string summary =
        std::to_string(verdicts.size()) + " levels, " +
        (flagged == 0 ? std::string("none flagged") : std::to_string(flagged) + " flagged");
    // Left out when no level with a median has a limit, which also avoids dividing by zero.
    if (limit > 0) summary += ", " + OneDecimal(100 * used / limit) + "% of the time used overall";
    chart.Label("Summary", summary, left, H - 54, plotW, 36, 20, MUTED,
                Text::Alignment::MIDDLE_RIGHT);
    // Shown only when the slots were wide enough for the marks it explains.
    if (markers)
        chart.Label("MarksKey", "under a level: its slide ↓ ← ↑ → ↻ (rotating), 💣 a bomb", left,
                    H - 54, plotW, 36, 20, MUTED, Text::Alignment::MIDDLE_LEFT);

    // The size here is in pixels, unlike the W and H of the layout. The call is given no scene, so
    // chart must still be in scope when it draws.
    if (!engine::Renderer::Screenshot(pngPath, width, height)) {
        error = "the chart could not be written to " + pngPath;
        return false;
    }
    return true;
}
