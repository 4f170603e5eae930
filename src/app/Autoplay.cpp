#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "board/GameAutomation.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Automation.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Time.h"
#include "progress/SaveModel.h"
#include "services/TextTimer.h"
#include "ui/UIManager.h"

namespace {

// A button that did not take (its form still shows) is pressed again after this long.
constexpr double RETRY_SECONDS = 4;
// A form waits at most this long for its button, whatever the pause: the
// revive offer runs out in 5 s and its video takes 3.
constexpr double MAX_FORM_PAUSE = 1;
constexpr float TIMER_UNITS_PER_SECOND = 10000;

struct DriverState {
    Autoplay::Settings settings;
    int systemId = 0;
    int sinkId = 0;
    int reshuffles = 0;
    std::int64_t frames = 0;
    bool reported = false;
    Bot bot = Bot(0);
    FingerTap tap;             // a button tap on its way
    double lastAction = -1e9;  // game time when the last button tap completed
    std::string shownForm;     // the form whose button is next, and since when it shows
    double shownSince = 0;
    std::map<std::string, double> tappedAt;  // "form/path" → game time of its last tap
};

DriverState& State() {
    static DriverState state;
    return state;
}

std::string BaseName(const std::string& registered) {
    return registered.substr(0, registered.find("&&"));
}

// The registered name of the newest showing form of that name, or "".
std::string ShowingForm(const std::string& name) {
    std::string found;
    for (const std::string& registered : UIManager::Registry().Names()) {
        auto form = UIManager::Registry().Get(registered);
        if (form && form->IsShowing() && BaseName(registered) == name) found = registered;
    }
    return found;
}

engine::Transform* Resolve(const std::string& registered, const std::string& path) {
    return engine::Automation::ResolvePath(path.empty() ? registered : registered + "/" + path);
}

bool ActiveChild(const std::string& registered, const std::string& path) {
    engine::Transform* t = Resolve(registered, path);
    return t && t->GetGameObject()->ActiveInHierarchy();
}

// Presses a button of a showing form once the form has shown for the pause;
// the same button of the same form again only after RETRY_SECONDS. True when
// the form is being handled (tapped now or waited for).
bool TapButton(const std::string& registered, const std::string& path) {
    DriverState& s = State();
    const double now = engine::Time::GameTime();
    const std::string key = path.empty() ? registered : registered + "/" + path;
    if (s.shownForm != key) {
        s.shownForm = key;
        s.shownSince = now;
    }
    const double pause = std::min(s.settings.delay, MAX_FORM_PAUSE);
    if (now - s.shownSince < pause || now - s.lastAction < pause) return true;
    auto tapped = s.tappedAt.find(key);
    if (tapped != s.tappedAt.end() && now - tapped->second < RETRY_SECONDS) return true;
    engine::Transform* target = Resolve(registered, path);
    engine::Vector2 pixel;
    auto& hooks = engine::Automation::GetHooks();
    if (!target || !target->GetGameObject()->ActiveInHierarchy() || !hooks.centerPixel ||
        !hooks.centerPixel(target, pixel)) {
        engine::Log::Warning("Autoplay finds no button to press: " + key);
        s.tappedAt[key] = now;
        return true;
    }
    s.tappedAt[key] = now;
    engine::Log::Info("Autoplay presses " + key);
    s.tap.Begin(pixel);
    return true;
}

// The tutorial: both marked tiles of the step on show (the one pressed longer
// ago, or never, first), then the confirm button.
bool HandleTutorial() {
    const std::string form = ShowingForm("NoviceGuide");
    if (form.empty()) return false;
    const char* pairs[][2] = {{"Step1/Item2", "Step1/Item3"},
                              {"Step2/Item1", "Step2/Item4"},
                              {"Step3/Item2", "Step3/Item3"}};
    const auto& tapped = State().tappedAt;
    auto pressedAt = [&](const char* path) {
        auto it = tapped.find(form + "/" + path);
        return it == tapped.end() ? -1.0 : it->second;
    };
    for (const auto& pair : pairs)
        if (ActiveChild(form, pair[0]))
            return TapButton(form, pressedAt(pair[1]) < pressedAt(pair[0]) ? pair[1] : pair[0]);
    if (ActiveChild(form, "OKBtn")) return TapButton(form, "OKBtn");
    return true;
}

// The button that answers a pop-up.
std::string PopUpButton(const std::string& name) {
    if (name == "RebornUI") return State().settings.report ? "CloseBtn" : "AdRebornBtn";
    if (name == "WinUI" || name == "LoseUI") return "ReStartBtn";
    if (name == "GetGoldUI") return "";
    if (name == "SurpriseRewardUI") return "Gift1";
    if (name == "PauseUI") return "ContinueBtn";
    if (name == "ConfirmDialogUI") return "BtnClose";
    return "CloseBtn";
}

// The topmost showing pop-up.
bool HandlePopUp() {
    const auto& stack = UIManager::PopUpStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const std::shared_ptr<UIBase>& form = *it;
        if (!form || !form->IsShowing()) continue;
        const std::string registered = UIManager::Registry().NameOf(form.get());
        if (registered.empty()) continue;
        return TapButton(registered, PopUpButton(BaseName(registered)));
    }
    return false;
}

void PrintReport(const GameUI* game, bool won, bool lost) {
    DriverState& s = State();
    if (s.reported) return;
    s.reported = true;
    const std::string line =
        engine::WriteJson(Autoplay::Report(game, won, lost, s.reshuffles, s.frames)) + "\n";
    engine::Console::Out(line);
    engine::Loop::Quit();
}

// Report mode: true once the level has ended (or the frames ran out) and the
// line is out.
bool CheckReport() {
    DriverState& s = State();
    std::shared_ptr<GameUI> game = FindOpenGameUI();
    const bool last = s.settings.frames >= 0 && s.frames >= s.settings.frames;
    if (!game) {
        if (last) PrintReport(nullptr, false, false);
        return s.reported;
    }
    const bool won = !ShowingForm("WinUI").empty();
    const bool lost = !won && !ShowingForm("LoseUI").empty();
    if (won || lost || last) PrintReport(game.get(), won, lost);
    return s.reported;
}

}  // namespace

void Autoplay::Install(const Settings& settings) {
    DriverState& s = State();
    s.settings = settings;
    s.bot = Bot(settings.delay);
    if (!s.sinkId)
        s.sinkId = engine::Log::AddSink([](const engine::LogLine& line) {
            if (line.text == GameUI::RESHUFFLE_LOG) ++State().reshuffles;
        });
    if (!s.systemId) s.systemId = engine::Loop::AddSystem(engine::FrameSlot::LATE_UPDATE, Frame);
}

void Autoplay::Remove() {
    DriverState& s = State();
    if (s.systemId) engine::Loop::RemoveSystem(s.systemId);
    if (s.sinkId) engine::Log::RemoveSink(s.sinkId);
    s = DriverState();
}

int Autoplay::Reshuffles() {
    return State().reshuffles;
}

bool Autoplay::Reported() {
    return State().reported;
}

void Autoplay::Frame() {
    DriverState& s = State();
    ++s.frames;
    if (s.reported) return;
    if (s.settings.report && CheckReport()) return;

    // A tap on its way is finished before anything else is pressed.
    std::shared_ptr<GameUI> game = FindOpenGameUI();
    if (s.bot.Tapping()) {
        if (game)
            s.bot.Update(*game);
        else
            s.bot.Abandon();
        return;
    }
    if (s.tap.Busy()) {
        if (s.tap.Advance()) s.lastAction = engine::Time::GameTime();
        return;
    }
    if (Bot::InputHeld()) return;

    // The topmost thing on the screen first: a guide, the tutorial, a pop-up,
    // the board, the lobby.
    if (const std::string guide = ShowingForm("GuideUI"); !guide.empty()) {
        TapButton(guide, "Button");
        return;
    }
    if (HandleTutorial()) return;
    if (HandlePopUp()) return;
    if (game && game->IsShowing()) {
        s.bot.Update(*game);
        return;
    }
    if (const std::string lobby = ShowingForm("MainUI"); !lobby.empty())
        TapButton(lobby, "PlayBtn");
}

engine::Json Autoplay::Report(const GameUI* game, bool won, bool lost, int reshuffles,
                              std::int64_t frames) {
    // Without a game screen (the frames ran out before one opened) the level
    // is the player's and the board's members stay empty.
    const TextTimer* timer = game ? game->textTimer.Get() : nullptr;
    const int limit = game ? game->config.time : 0;
    const float left = timer ? timer->getTime() / TIMER_UNITS_PER_SECOND : 0.0f;
    const float used =
        timer ? std::clamp(static_cast<float>(limit) - left, 0.0f, static_cast<float>(limit))
              : 0.0f;

    engine::Json r = engine::Json::object();
    r["level"] = game ? game->nowLevel : SaveModel::GetPlayer().level;
    r["won"] = won;
    r["lost"] = lost;
    r["secondsUsed"] = std::round(static_cast<double>(used) * 100.0) / 100.0;
    r["timeLimit"] = limit;
    r["size"] = game ? game->config.size : "";
    r["rows"] = game ? game->row : 0;
    r["cols"] = game ? game->col : 0;
    r["moveType"] = game ? game->config.moveType : 0;
    r["haveBomb"] = game && game->config.haveBomb;
    const Item* bomb = game ? game->bombItem.Get() : nullptr;
    if (!game || !game->config.haveBomb || !bomb)
        r["bombDefused"] = nullptr;
    else
        // A bomb linked away keeps its mark; one that went off loses it.
        r["bombDefused"] = bomb->isBomb && !bomb->hasItem;
    r["reshuffles"] = reshuffles;
    r["frames"] = frames;
    return r;
}
