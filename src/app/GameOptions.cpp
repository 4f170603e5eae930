#include "app/GameOptions.h"

#include <cmath>
#include <cstdlib>

#include "engine/App.h"

void RegisterGameOptions(GameOptions& options) {
    GameOptions* target = &options;
    engine::AddOption({"--ads", "MODE", "[--ads manual|simulate|off]",
                       "manual, simulate or off: the desktop stand-in for advertisements",
                       [target](const std::string& value, std::string& error) {
                           if (value != "manual" && value != "simulate" && value != "off") {
                               error = "--ads takes manual, simulate or off";
                               return false;
                           }
                           target->ads = value;
                           return true;
                       }});
    engine::AddOption(
        {"--demo", "", "", "show the UI demo screen", [target](const std::string&, std::string&) {
             target->demo = true;
             return true;
         }});
    engine::AddOption({"--level", "N", "", "open the game screen at level N instead of the lobby",
                       [target](const std::string& value, std::string& error) {
                           long long n = 0;
                           if (!engine::ParseInteger(value, n) || n < 1 || n > 1'000'000) {
                               error = "--level takes a level number from 1";
                               return false;
                           }
                           target->level = static_cast<int>(n);
                           return true;
                       }});

    // --- the game playing itself
    engine::AddOption({"--autoplay", "", "",
                       "the game plays itself through the lobby and the levels",
                       [target](const std::string&, std::string&) {
                           target->autoplay = true;
                           return true;
                       }});
    engine::AddOption({"--autoplay-delay", "SECONDS", "",
                       "pause between the player's actions (default 0.6 in a window, 0 headless)",
                       [target](const std::string& value, std::string& error) {
                           char* end = nullptr;
                           const double seconds = std::strtod(value.c_str(), &end);
                           if (value.empty() || end != value.c_str() + value.size() ||
                               !std::isfinite(seconds) || seconds < 0 || seconds > 60) {
                               error = "--autoplay-delay takes seconds from 0 to 60";
                               return false;
                           }
                           target->autoplayDelay = seconds;
                           return true;
                       }});
    engine::AddOption({"--autoplay-report", "", "",
                       "play one level by itself, print one JSON line about it and quit",
                       [target](const std::string&, std::string&) {
                           target->autoplay = true;
                           target->autoplayReport = true;
                           return true;
                       }});
}
