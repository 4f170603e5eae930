#pragma once

#include <string>

// The start-up of the application: every layer is wired from here, so it sits
// above them all.
class GameManager {
  public:
    // Loads and checks every configuration document, then reads (or creates)
    // the player record, logging its stored text. False, with a message that
    // names the document and the member, when the configuration cannot serve;
    // the player record is then left alone.
    static bool LoadCoreData(std::string& error);
};
