#pragma once

#include <string>

// The start's loading of the configuration and the player record.
class GameBoot {
  public:
    // Loads and checks every configuration document, then reads (or creates)
    // the player record, logging its stored text. False, with a message that
    // names the document and the member, when the configuration cannot serve;
    // the player record is then left alone.
    static bool LoadCoreData(std::string& error);
};
