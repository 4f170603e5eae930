#pragma once

#include <string>

#include "core/Singleton.h"
#include "progress/ProgressHooks.h"

// The application's start-up and its run-long watch: it survives scene changes
// and lives for the whole run. Every layer is wired from here, so it sits above
// them all.
class GameManager : public PersistentSingleton<GameManager> {
    PL_COMPONENT(GameManager)

  public:
    // Levels won since the last lucky reward was offered, in this run only: the
    // run's counter of the record layer (progress/ProgressHooks.h), which the
    // board and the win form share without reaching up here.
    int& gameNum = progress::gameNum;

    // Loads and checks every configuration document before anything is shown.
    // False, with a message that names the document and the member, when the
    // configuration cannot serve.
    static bool LoadConfiguration(std::string& error);
    // Checks that the view templates the first screens are built from (the
    // loading scene, the forms' canvas, camera and waiting panel, the lobby,
    // the game screen, its tiles and stars) are listed and can be read. False,
    // with a message naming the first that cannot, otherwise.
    static bool CheckFirstScreenViews(std::string& error);

    // The one-time start of the application, in this order: the configuration
    // (unless the start-up has loaded it already), the player record (read or
    // made, and repaired), the lobby form, the background music. Later calls
    // return at once.
    void Init();
    // The next run loads the configuration again (the one-time start is per run).
    static void ForgetConfiguration() { configurationLoaded = false; }

  protected:
    void Start() override;

  private:
    bool init = false;
    static inline bool configurationLoaded = false;
    // A press on a button clicks; the back key quits at once, writing nothing.
    void Update() override;
};
