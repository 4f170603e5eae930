/*
 * Drives Browser::OpenUrl and Browser::AssetPageUrl against a small page tree on disk and checks
 * which addresses get through, in what form and with how many warnings. An address that passes
 * goes from OpenUrl to an opener function. SetUp installs one that just notes the URL in handed
 * and reports success, while Browser::Opened() keeps a record of its own, so the tests compare
 * both. The asset root, the opener and the opened list outlive a single test, which is why
 * TearDown puts them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Assets.h"
#include "engine/Browser.h"
#include "engine/Log.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// An asset tree in a temporary folder, with pages inside it, a page beside
// it, and links from inside the tree to both.
class BrowserTest : public ::testing::Test {
  protected:
    // URLs the recording opener received, in call order and exactly as OpenUrl passed them on.
    std::vector<std::string> handed;
    fs::path base;  // holds the tree and what lies beside it
    fs::path tree;  // the asset tree, resolved
    std::string previousRoot;

    static void Write(const fs::path& file) {
        // An ofstream doesn't create missing folders, so the parent path has to exist first. The
        // stream is a temporary, so the file is closed when the statement ends.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "<html></html>";
    }

    void SetUp() override {
        // Process id and test name together keep tests that run in parallel out of each other's
        // folder.
        base = fs::temp_directory_path() /
               ("pairlink-browser-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left this folder behind, and create_symlink throws
        // when the link already exists.
        fs::remove_all(base);
        Write(base / "assets/Web/privacy.html");
        Write(base / "assets/Web/sub dir/page one.html");
        Write(base / "outside/secret.html");
        // The folder name begins with the same letters as the tree's, so a comparison of path
        // prefixes that ignores the separator would count this page as inside.
        Write(base / "assets-other/page.html");
        fs::create_symlink(base / "outside/secret.html", base / "assets/Web/out-link.html");
        fs::create_symlink(base / "assets/Web/privacy.html", base / "assets/Web/in-link.html");
        fs::create_directory_symlink(base / "outside", base / "assets/Linked");
        fs::create_directory_symlink(base / "assets", base / "tree-link");
        // The expected URLs need the resolved path because the temporary folder may itself lie
        // behind a link. canonical throws on a missing path, so the pages are written first.
        tree = fs::canonical(base / "assets");
        previousRoot = Assets::Root();
        // The root is set in its unresolved spelling, which leaves the resolving to the code under
        // test.
        Assets::SetRoot((base / "assets").string());

        Browser::ClearOpened();
        Browser::SetOpener([this](const std::string& url) {
            handed.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The recording opener captures this fixture by pointer, so it must be gone before the
        // fixture is destroyed.
        Browser::SetOpener({});
        Browser::ClearOpened();
        Assets::SetRoot(previousRoot);
        // remove_all deletes the links themselves and doesn't follow them.
        fs::remove_all(base);
    }

    std::string FileUrl(const std::string& inTree) const {
        // The argument is appended as it stands, so callers pass it already percent-escaped. The
        // tree path begins with a slash, which gives the usual three slashes after the scheme.
        return "file://" + tree.string() + "/" + inTree;
    }
};

TEST_F(BrowserTest, WebAddressesAreHandedToTheOpener) {
    // The mixed-case entries show that the scheme is matched without regard to case, yet the
    // address is handed on in its original spelling.
    const std::vector<std::string> accepted = {
        "http://example.com",
        "https://example.com/privacy.html?lang=zh#top",
        "HTTPS://Example.COM/terms",
        "Http://127.0.0.1:8080/",
    };
    for (const auto& url : accepted) EXPECT_TRUE(Browser::OpenUrl(url)) << url;
    EXPECT_EQ(handed, accepted);
    EXPECT_EQ(Browser::Opened(), accepted);
}

TEST_F(BrowserTest, EverythingElseIsRefusedWithAWarning) {
    // The entry with a zero byte gives its length of 22 explicitly: 20 characters of address, the
    // zero and the x. Built from a plain C string it would end at the zero and become an ordinary
    // web address.
    const std::vector<std::string> refused = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/file",
        "http://a b",
        "http://",
        "https:///path",
        "example.com",
        " https://example.com",
        "https://example.com/\n--flag",
        "https://example.com/\tx",
        std::string("https://example.com/\0x", 22),
        "mailto:someone@example.com",
        "httpx://example.com",
    };
    for (const auto& url : refused) {
        LogCapture log;
        EXPECT_FALSE(Browser::OpenUrl(url)) << url;
        EXPECT_EQ(log.Count(LogLevel::WARNING), 1) << url;
    }
    // A refused address leaves no trace in either list, unlike an accepted one whose opener fails.
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(Browser::Opened().empty());
}

// Pages of the asset tree go to the opener as the file: URL of the file
// itself, links followed and the path escaped.
TEST_F(BrowserTest, PagesInsideTheAssetTreeAreHandedOnAsFileUrls) {
    const std::string privacy = FileUrl("Web/privacy.html");
    const std::string t = tree.string();
    struct Case {
        std::string address;
        std::string handedOn;
    };
    // Different spellings of one file must end in one URL: doubled slashes, links, a local host
    // name in any case, and %61 for the letter a. In the last entry the %20 has to be decoded to
    // find the file and then written again.
    const std::vector<Case> cases = {
        {"Web/privacy.html", privacy},
        {"./Web/privacy.html", privacy},
        {"Web//privacy.html", privacy},
        {"Web/in-link.html", privacy},
        {"file://" + t + "/Web/privacy.html", privacy},
        {"FILE://LocalHost" + t + "/Web/privacy.html", privacy},
        {"file:" + t + "/Web/privacy.html", privacy},
        {"file://" + t + "/Web/priv%61cy.html", privacy},
        {"file://" + (base / "tree-link").string() + "/Web/privacy.html", privacy},
        {"file://" + t + "/Web/sub%20dir/page%20one.html",
         FileUrl("Web/sub%20dir/page%20one.html")},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(Browser::AssetPageUrl(c.address), c.handedOn) << c.address;
        EXPECT_TRUE(Browser::OpenUrl(c.address)) << c.address;
        EXPECT_EQ(log.Count(LogLevel::WARNING), 0) << c.address;
        expected.push_back(c.handedOn);
    }
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(Browser::Opened(), expected);
}

// The tree's folder reached through a link still holds its pages.
TEST_F(BrowserTest, ATreeReachedThroughALinkStillOpensItsPages) {
    // Now the root itself is a link. An address relative to the root and a file URL through the
    // resolved path must both come out in the resolved form.
    Assets::SetRoot((base / "tree-link").string());
    EXPECT_TRUE(Browser::OpenUrl("Web/privacy.html"));
    EXPECT_TRUE(Browser::OpenUrl("file://" + tree.string() + "/Web/privacy.html"));
    EXPECT_EQ(handed, std::vector<std::string>(2, FileUrl("Web/privacy.html")));
}

// Nothing outside the tree, whichever way it is named, and nothing that is
// not a file; no shell ever sees these.
TEST_F(BrowserTest, AddressesThatLeaveTheAssetTreeAreRefused) {
    const std::string t = tree.string();
    // Resolved like the tree, so that these entries differ from accepted ones by where they lead
    // and not by an unresolved temporary path.
    const std::string b = fs::canonical(base).string();
    // Web/../Web/privacy.html would end inside the tree, yet its step upwards is enough for
    // refusal. The %2E entries show that escapes are decoded before that check, and %2 and %zz are
    // malformed escapes. A bare absolute path is refused although the same path as a file URL is
    // accepted.
    const std::vector<std::string> refused = {
        "Web/missing.html",
        "Web",
        "Web/",
        "Web/privacy.html/",
        "../outside/secret.html",
        "Web/../../outside/secret.html",
        "Web/../Web/privacy.html",
        "Web/out-link.html",
        "Linked/secret.html",
        t + "/Web/privacy.html",
        "Web/privacy.html\n",
        "Web/privacy.html ",
        "Web/privacy.html\n--new-window",
        "file:Web/privacy.html",
        "file://" + b + "/outside/secret.html",
        "file://" + t + "/../outside/secret.html",
        "file://" + t + "/Web/%2E%2E/%2E%2E/outside/secret.html",
        "file://" + t + "/Web/out-link.html",
        "file://" + b + "/assets-other/page.html",
        "file://example.com" + t + "/Web/privacy.html",
        "file://" + t + "/Web/privacy.html%00",
        "file://" + t + "/Web/privacy.html%0a",
        "file://" + t + "/Web/privacy%2",
        "file://" + t + "/Web/privacy%zz.html",
        "file://" + t,
        "file://",
        "data:text/html,<h1>x</h1>",
        "about:blank",
        "ssh://" + t + "/Web/privacy.html",
    };
    for (const auto& address : refused) {
        LogCapture log;
        EXPECT_EQ(Browser::AssetPageUrl(address), "") << address;
        EXPECT_FALSE(Browser::OpenUrl(address)) << address;
        // Both calls above share this capture, so asking for the page URL and then opening it may
        // log one warning between them, not two.
        EXPECT_EQ(log.Count(LogLevel::WARNING), 1) << address;
        EXPECT_TRUE(log.Contains(LogLevel::WARNING, "refused")) << address;
    }
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(Browser::Opened().empty());
}

TEST_F(BrowserTest, AFailingOpenerIsReported) {
    // OpenUrl has to pass the opener's result on, even for an address it accepts.
    Browser::SetOpener([](const std::string&) { return false; });
    EXPECT_FALSE(Browser::OpenUrl("https://example.com"));
}

// Where no browser can be shown (no display here; on a machine without a
// program to open pages, the same) the open fails and the log says why; the
// address is still recorded.
TEST_F(BrowserTest, NoBrowserToShowIsAFailureWithItsReason) {
    // An empty function removes the recording opener, so OpenUrl takes the path it uses when none
    // is set.
    Browser::SetOpener({});
    Browser::ClearOpened();
    LogCapture log;
    EXPECT_FALSE(Browser::OpenUrl("https://example.com/privacy"));
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "could not be opened"));
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "https://example.com/privacy"));
    EXPECT_EQ(Browser::Opened(), std::vector<std::string>{"https://example.com/privacy"});
}

}  // namespace
