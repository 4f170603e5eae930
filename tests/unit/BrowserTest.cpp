#include <gtest/gtest.h>

#include "engine/Browser.h"
#include "engine/Log.h"

using namespace engine;

namespace {

class BrowserTest : public ::testing::Test {
  protected:
    std::vector<std::string> handed;
    void SetUp() override {
        Browser::ClearOpened();
        Browser::SetOpener([this](const std::string& url) {
            handed.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        Browser::SetOpener({});
        Browser::ClearOpened();
    }
};

TEST_F(BrowserTest, WebAddressesAreHandedToTheOpener) {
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
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(Browser::Opened().empty());
}

TEST_F(BrowserTest, AFailingOpenerIsReported) {
    Browser::SetOpener([](const std::string&) { return false; });
    EXPECT_FALSE(Browser::OpenUrl("https://example.com"));
}

}  // namespace
