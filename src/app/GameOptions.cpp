#include "app/GameOptions.h"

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
}
