/*
 * The `--safe-area` option is followed here from the command line to the screen. `ParseOptions`
 * turns the text into `options.safeArea` or refuses it with a message, `ReadCommandLine` turns a
 * refusal into an exit status, and `Application::SetUp` converts the four insets into the
 * rectangle that `Screen::SafeArea` returns. The last test changes process-wide state (assets
 * root, preferences, screen), so it puts that back before it ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "app/GameStart.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"

using engine::SafeAreaInsets;

namespace {

struct OptionCase {
    const char* what;
    std::vector<std::string> args;
    std::optional<SafeAreaInsets> insets;  // none: the command line is refused
    const char* error = "";                // part of the message when refused
};

TEST(SafeAreaOptionTest, ParsesFourInsetsAndRefusesAnythingElse) {
    // The limit is checked against the final size, after all arguments are read: 500 + 500 would
    // not fit the default width of 540, but passes because the later `--size` makes it 1080.
    // Insets that exactly use up a side are refused too: 300 + 240 = 540 and 400 + 400 = 800 both
    // leave nothing.
    const std::vector<OptionCase> cases = {
        {"four insets", {"--safe-area", "0,80,0,40"}, SafeAreaInsets{0, 80, 0, 40}},
        {"all sides", {"--safe-area", "12,34,56,78"}, SafeAreaInsets{12, 34, 56, 78}},
        {"all zero", {"--safe-area", "0,0,0,0"}, SafeAreaInsets{0, 0, 0, 0}},
        {"with a later size",
         {"--safe-area", "500,0,500,0", "--size", "1080x1920"},
         SafeAreaInsets{500, 0, 500, 0}},
        {"the last one wins",
         {"--safe-area", "1,1,1,1", "--safe-area", "2,3,4,5"},
         SafeAreaInsets{2, 3, 4, 5}},
        {"no value", {"--safe-area"}, std::nullopt, "needs a value"},
        {"three numbers", {"--safe-area", "1,2,3"}, std::nullopt, "LEFT,TOP,RIGHT,BOTTOM"},
        {"five numbers", {"--safe-area", "1,2,3,4,5"}, std::nullopt, "LEFT,TOP,RIGHT,BOTTOM"},
        {"negative", {"--safe-area", "0,-80,0,40"}, std::nullopt, "LEFT,TOP,RIGHT,BOTTOM"},
        {"a fraction", {"--safe-area", "0,8.5,0,40"}, std::nullopt, "LEFT,TOP,RIGHT,BOTTOM"},
        {"a word", {"--safe-area", "top"}, std::nullopt, "LEFT,TOP,RIGHT,BOTTOM"},
        {"an empty number", {"--safe-area", "0,,0,40"}, std::nullopt, "LEFT,TOP,RIGHT,BOTTOM"},
        {"a trailing comma", {"--safe-area", "0,1,2,3,"}, std::nullopt, "LEFT,TOP,RIGHT,BOTTOM"},
        {"spaces", {"--safe-area", "0, 1, 2, 3"}, std::nullopt, "LEFT,TOP,RIGHT,BOTTOM"},
        {"wider than the screen",
         {"--safe-area", "300,0,240,0"},
         std::nullopt,
         "leaves nothing of a 540x960 screen"},
        {"taller than a later size",
         {"--safe-area", "0,400,0,400", "--size", "540x800"},
         std::nullopt,
         "leaves nothing of a 540x800 screen"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh options for each row, so that an inset parsed by an earlier row cannot make a
        // later one pass.
        engine::AppOptions options;
        std::string error;
        const bool ok = engine::ParseOptions(c.args, options, error);
        EXPECT_EQ(ok, c.insets.has_value()) << error;
        if (c.insets) {
            // An assertion, since the next line dereferences the optional.
            ASSERT_TRUE(options.safeArea.has_value());
            EXPECT_EQ(*options.safeArea, *c.insets);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(SafeAreaOptionTest, NoOptionMeansNoInsets) {
    engine::AppOptions options;
    std::string error;
    ASSERT_TRUE(engine::ParseOptions({"--headless"}, options, error));
    EXPECT_FALSE(options.safeArea.has_value());
}

TEST(SafeAreaOptionTest, BadInsetsEndTheStartWithStatusTwo) {
    engine::AppOptions options;
    GameOptions game;
    testing::internal::CaptureStderr();
    const int code = ReadCommandLine({"--safe-area", "1,2"}, options, game);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("--safe-area"), std::string::npos) << err;
    EXPECT_NE(err.find("usage:"), std::string::npos) << err;
    // The checks above are expectations, not assertions, so this line is reached even when one of
    // them fails.
    engine::ClearOptions();
}

TEST(SafeAreaOptionTest, HelpListsIt) {
    EXPECT_NE(engine::OptionHelp().find("--safe-area L,T,R,B"), std::string::npos);
    EXPECT_NE(engine::UsageText("pairlink").find("[--safe-area L,T,R,B]"), std::string::npos);
}

// The insets become the screen's safe area when the engine is set up, with the
// origin at the bottom left; without them the whole screen is safe.
TEST(SafeAreaOptionTest, SetUpAppliesTheInsets) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir =
        fs::temp_directory_path() / ("pairlink-safe-area-" + std::to_string(::getpid()));
    const std::string previousRoot = engine::Assets::Root();
    engine::AppOptions options;
    options.dataDir = dir.string();
    options.assets = previousRoot.empty() ? PAIRLINK_ASSET_ROOT : previousRoot;
    options.seed = 1;
    options.width = 1080;
    options.height = 2340;
    options.safeArea = SafeAreaInsets{30, 132, 10, 102};
    engine::Application::SetUp(options);
    // x is the left inset and y the bottom one. The width is 1080 - 30 - 10 = 1040, the height
    // 2340 - 132 - 102 = 2106.
    EXPECT_EQ(engine::Screen::SafeArea(), (engine::Rect{30, 102, 1040, 2106}));

    // A second set-up without insets must also drop the rectangle left by the first.
    options.safeArea.reset();
    engine::Application::SetUp(options);
    EXPECT_EQ(engine::Screen::SafeArea(), (engine::Rect{0, 0, 1080, 2340}));

    // Preferences are closed before their directory is deleted.
    engine::Prefs::Close();
    engine::Assets::SetRoot(previousRoot);
    engine::Screen::Reset();
    fs::remove_all(dir);
}

}  // namespace
