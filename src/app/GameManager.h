#pragma once

#include <string>

#include "core/Singleton.h"

// The application's start-up and its run-long watch: it survives scene changes
// and lives for the whole run. Every layer is wired from here, so it sits above
// them all.
class GameManager : public PersistentSingleton<GameManager> {
    PL_COMPONENT(GameManager)

  public:
    // Levels won since the last lucky reward was offered, in this run only.
    int gameNum = 0;

    // Loads and checks every configuration document, then reads (or creates)
    // the player record, logging its stored text. False, with a message that
    // names the document and the member, when the configuration cannot serve;
    // the player record is then left alone.
    static bool LoadCoreData(std::string& error);

  protected:
    void Start() override;
    // A press on a button clicks; the back key quits at once, writing nothing.
    void Update() override;
};
