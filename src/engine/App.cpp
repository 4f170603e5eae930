#include "engine/App.h"

#include <charconv>

namespace engine {

namespace {
bool ParseInt(const std::string& text, long long& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

std::string UsageText(const std::string& program) {
    return "usage: " + program +
           " [--help] [--version] [--headless] [--data-dir DIR] [--assets DIR] [--seed N]"
           " [--size WxH] [--frames N] [--script FILE] [--ads manual|simulate] [--font FILE]"
           " [--demo] [--level N]";
}

bool ParseOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "--headless") {
            options.headless = true;
        } else if (a == "--demo") {
            options.demo = true;
        } else if (a == "--data-dir") {
            if (!value(options.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(options.assets)) return false;
        } else if (a == "--font") {
            if (!value(options.font)) return false;
        } else if (a == "--script") {
            if (!value(options.script)) return false;
        } else if (a == "--ads") {
            if (!value(v)) return false;
            if (v != "manual" && v != "simulate") {
                error = "--ads takes manual or simulate";
                return false;
            }
            options.ads = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            long long n = 0;
            if (!ParseInt(v, n) || n < 0) {
                error = "--seed takes a non-negative integer";
                return false;
            }
            options.seed = static_cast<uint64_t>(n);
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long long n = 0;
            if (!ParseInt(v, n) || n < 0) {
                error = "--frames takes a non-negative integer";
                return false;
            }
            options.frames = static_cast<int>(n);
        } else if (a == "--level") {
            if (!value(v)) return false;
            long long n = 0;
            if (!ParseInt(v, n) || n < 1 || n > 1'000'000) {
                error = "--level takes a level number from 1";
                return false;
            }
            options.level = static_cast<int>(n);
        } else if (a == "--size") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) ||
                !ParseInt(v.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size takes WIDTHxHEIGHT, for example 540x960";
                return false;
            }
            options.width = static_cast<int>(w);
            options.height = static_cast<int>(h);
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    return true;
}

}  // namespace engine
