/*
 * Turns replays into JSON lines and reads such lines back with checks. ReadReplay takes the stream
 * line by line: ReadHeader must accept the first line that is not empty, ReadEntry fills one entry
 * per input, and the end line gives the last frame and the fingerprint. LineReader checks the
 * members for all three and keeps the first failure, to which AtLine adds the line number. The
 * writing functions use the same member names, so a change on one side needs its match on the
 * other.
 */
#include "engine/ReplayFile.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

namespace {

using Kind = ReplayEntry::Kind;

struct KindName {
    Kind kind;
    const char* name;
};
// The word in "t" for each kind, used by NameOf for writing and KindFrom for reading; a new Kind
// needs a row here. "end" has no row, as ReadReplay handles it before it asks KindFrom.
constexpr KindName KIND_NAMES[] = {
    {Kind::STEP, "step"},         {Kind::POINTER_DOWN, "down"}, {Kind::POINTER_UP, "up"},
    {Kind::POINTER_MOVE, "move"}, {Kind::KEY_DOWN, "keyDown"},  {Kind::KEY_UP, "keyUp"},
    {Kind::SIZE, "size"},         {Kind::CALL, "call"},
};

const char* NameOf(Kind kind) {
    for (const KindName& k : KIND_NAMES)
        if (k.kind == kind) return k.name;
    return "step";
}

bool KindFrom(const std::string& name, Kind& kind) {
    for (const KindName& k : KIND_NAMES)
        if (name == k.name) {
            kind = k.kind;
            return true;
        }
    return false;
}

// The members of one line, each read with the reason it cannot be.
class LineReader {
  public:
    // Keeps references to both arguments, so they must outlive the reader. The error must be empty
    // at the start, since Member finds nothing once it holds a message.
    LineReader(const Json& object, std::string& error) : _object(object), _error(error) {}

    const Json* Member(const char* name) {
        // After one failure each later read fails too, so the message names the first member at
        // fault and callers can chain reads with && or ||.
        if (!_error.empty()) return nullptr;
        auto it = _object.find(name);
        if (it == _object.end()) {
            _error = std::string("the member \"") + name + "\" is missing";
            return nullptr;
        }
        return &*it;
    }
    bool Fail(const char* name, const char* what) {
        if (_error.empty()) _error = std::string("\"") + name + "\" must be " + what;
        return false;
    }
    // Accepts low and high themselves and writes out only on success. A number held as floating
    // point is refused, even a whole one.
    bool Integer(const char* name, int64_t low, int64_t high, int64_t& out) {
        const Json* v = Member(name);
        if (!v) return false;
        if (!v->is_number_integer()) return Fail(name, "a whole number");
        // Values above the int64_t maximum must go before the conversion: 9223372036854775808
        // would come out negative and could pass a range that allows negative numbers.
        if (v->is_number_unsigned() &&
            v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return Fail(name, "in range");
        const int64_t n = v->get<int64_t>();
        if (n < low || n > high) return Fail(name, "in range");
        out = n;
        return true;
    }
    bool Int(const char* name, int low, int high, int& out) {
        int64_t n = 0;
        if (!Integer(name, low, high, n)) return false;
        out = static_cast<int>(n);
        return true;
    }
    bool Number(const char* name, double low, double high, double& out) {
        const Json* v = Member(name);
        if (!v) return false;
        if (!v->is_number()) return Fail(name, "a number");
        const double d = v->get<double>();
        // NaN compares false with both limits, so only the isfinite test catches it.
        if (!std::isfinite(d) || d < low || d > high) return Fail(name, "in range");
        out = d;
        return true;
    }
    bool String(const char* name, std::string& out) {
        const Json* v = Member(name);
        if (!v) return false;
        if (!v->is_string()) return Fail(name, "a string");
        out = v->get<std::string>();
        return true;
    }
    bool Boolean(const char* name, bool& out) {
        const Json* v = Member(name);
        if (!v) return false;
        if (!v->is_boolean()) return Fail(name, "true or false");
        out = v->get<bool>();
        return true;
    }

  private:
    const Json& _object;
    std::string& _error;
};

// Frame numbers stop at 2147483647 though they are held in 64 bits, so lastStep + 1 in ReadReplay
// cannot overflow.
constexpr int64_t MAX_FRAME = std::numeric_limits<int32_t>::max();
constexpr int MAX_SIDE = 8192;
constexpr float MAX_PIXEL = 1e6f;

// Checks magic, format and version in that order before the rest, so a file of another format or
// version is refused for that reason and not for some other member.
bool ReadHeader(const Json& line, const std::string& version, ReplayFile& out, std::string& error) {
    LineReader r(line, error);
    std::string magic;
    if (!r.String("replay", magic) || magic != ReplayFile::MAGIC) {
        // Replaces what String may have reported, so a missing magic gives the same message as a
        // wrong one.
        error = "not a PairLink replay";
        return false;
    }
    int format = 0;
    if (!r.Int("format", 0, std::numeric_limits<int>::max(), format)) return false;
    if (format != ReplayFile::FORMAT) {
        error = "a replay of format " + std::to_string(format) + "; this program reads format " +
                std::to_string(ReplayFile::FORMAT);
        return false;
    }
    if (!r.String("version", out.version)) return false;
    if (out.version != version) {
        error = "recorded by PairLink " + out.version + "; this is PairLink " + version;
        return false;
    }
    out.format = format;
    const Json* seed = r.Member("seed");
    if (!seed) return false;
    // A seed may use the full uint64_t range, which Integer would cut at the int64_t maximum. The
    // unsigned test comes first because 18446744073709551615 would read as -1 through int64_t.
    if (!seed->is_number_integer() || (!seed->is_number_unsigned() && seed->get<int64_t>() < 0))
        return r.Fail("seed", "a whole number from 0");
    out.seed = seed->get<uint64_t>();
    if (!r.Int("width", 16, MAX_SIDE, out.width) || !r.Int("height", 16, MAX_SIDE, out.height))
        return false;
    const Json* safe = r.Member("safeArea");
    if (!safe) return false;
    if (safe->is_null()) {
        out.safeArea.reset();
    } else {
        if (!safe->is_array() || safe->size() != 4)
            return r.Fail("safeArea", "null or four whole numbers");
        int insets[4] = {};
        for (size_t i = 0; i < 4; ++i) {
            const Json& v = (*safe)[i];
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > MAX_SIDE)
                return r.Fail("safeArea", "null or four whole numbers");
            insets[i] = v.get<int>();
        }
        // Fills the struct in its declaration order, while ReplayHeaderLine writes left, top,
        // right, bottom by name; the two orders must agree.
        out.safeArea = SafeAreaInsets{insets[0], insets[1], insets[2], insets[3]};
    }
    if (!r.Boolean("window", out.window)) return false;
    if (!r.Integer("clock", 0, std::numeric_limits<int64_t>::max(), out.clock)) return false;
    const Json* store = r.Member("store");
    if (!store) return false;
    // Null means the run started without a store file; an empty string is a store file with no
    // bytes, so the two stay apart.
    if (store->is_null())
        out.store.reset();
    else if (store->is_string())
        out.store = store->get<std::string>();
    else
        return r.Fail("store", "null or a string");
    const Json* game = r.Member("game");
    if (!game) return false;
    if (!game->is_object()) return r.Fail("game", "an object");
    out.game = *game;
    return true;
}

// Expects an empty error and a kind that KindFrom has found. Only the members of that kind are
// read; the other fields of e keep their values, and the caller sets the frame.
bool ReadEntry(const Json& line, Kind kind, ReplayEntry& e, std::string& error) {
    LineReader r(line, error);
    e.kind = kind;
    switch (kind) {
        case Kind::STEP:
            // The wall clock may move backwards. Its limit is half the int64_t range, so the sum
            // of two accepted values still fits.
            return r.Number("dt", 0, 3600, e.dt) &&
                   r.Integer("wall", std::numeric_limits<int64_t>::min() / 2,
                             std::numeric_limits<int64_t>::max() / 2, e.wall);
        case Kind::POINTER_DOWN:
        case Kind::POINTER_UP:
        case Kind::POINTER_MOVE: {
            double x = 0, y = 0;
            if (!r.Int("b", 0, 2, e.button) || !r.Number("x", -MAX_PIXEL, MAX_PIXEL, x) ||
                !r.Number("y", -MAX_PIXEL, MAX_PIXEL, y))
                return false;
            e.x = static_cast<float>(x);
            e.y = static_cast<float>(y);
            return true;
        }
        case Kind::KEY_DOWN:
        case Kind::KEY_UP: {
            int64_t key = 0;
            if (!r.Integer("key", std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max(), key))
                return false;
            e.key = static_cast<int32_t>(key);
            return true;
        }
        case Kind::SIZE:
            return r.Int("w", 1, MAX_SIDE, e.width) && r.Int("h", 1, MAX_SIDE, e.height);
        case Kind::CALL:
            return r.String("name", e.name) && r.String("arg", e.arg);
    }
    return false;
}

std::string AtLine(size_t number, const std::string& error) {
    return "line " + std::to_string(number) + ": " + error;
}

}  // namespace

// Builds the result in a local ReplayFile and moves it to out at the very end, so a failed read
// leaves out untouched.
bool ReadReplay(std::istream& in, const std::string& version, ReplayFile& out, std::string& error) {
    error.clear();
    ReplayFile file;
    std::string text;
    size_t number = 0;
    bool header = false;
    bool ended = false;
    // The frames of the latest entry and the latest step; 0 means none yet, as entries count from
    // 1. lastStep stays 0 in a run without a window.
    int64_t lastFrame = 0;
    int64_t lastStep = 0;
    while (std::getline(in, text)) {
        // Skipped empty lines count too, so the number in a message matches the line in the file.
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) continue;
        // Reading goes on after the end line to find such text; empty lines there are still
        // accepted.
        if (ended) {
            error = AtLine(number, "text after the end line");
            return false;
        }
        Json line;
        std::string parseError;
        if (!ParseJson(text, line, &parseError)) {
            error = AtLine(number, !header ? "not a PairLink replay (not JSON)"
                                           : "not valid JSON: " + parseError);
            return false;
        }
        if (!line.is_object()) {
            error = AtLine(number, !header ? "not a PairLink replay" : "not a JSON object");
            return false;
        }
        if (!header) {
            if (!ReadHeader(line, version, file, error)) {
                error = AtLine(number, error);
                return false;
            }
            header = true;
            continue;
        }
        std::string lineError;
        // ReadEntry makes its own reader on the same lineError, which works because it is still
        // empty at that point.
        LineReader r(line, lineError);
        int64_t frame = 0;
        std::string type;
        if (!r.Integer("f", 0, MAX_FRAME, frame) || !r.String("t", type)) {
            error = AtLine(number, lineError);
            return false;
        }
        if (frame < lastFrame) {
            error = AtLine(number, "frame " + std::to_string(frame) + " comes after frame " +
                                       std::to_string(lastFrame));
            return false;
        }
        if (type == "end") {
            // The pointer is null when the member is missing, but then lineError is set, and the
            // return below comes before the pointer is used.
            const Json* store = r.Member("store");
            if (store && !store->is_string() && !store->is_null())
                r.Fail("store", "null or a string");
            if (!lineError.empty()) {
                error = AtLine(number, lineError);
                return false;
            }
            // The last step must be that of the end frame: after steps 1, 2 and 3 the end line
            // needs f 3. Without a window the end may lie any number of frames after the last
            // input.
            if (file.window && lastStep != frame) {
                error =
                    AtLine(number, "the end at frame " + std::to_string(frame) +
                                       " follows the step of frame " + std::to_string(lastStep));
                return false;
            }
            file.frames = frame;
            file.endStore = store->is_string() ? store->get<std::string>() : "";
            ended = true;
            continue;
        }
        ReplayEntry entry;
        entry.frame = frame;
        Kind kind = Kind::STEP;
        if (!KindFrom(type, kind)) {
            error = AtLine(number, "no input is called \"" + type + "\"");
            return false;
        }
        // Checked only after the end line has been handled, because a run may end at frame 0 but
        // no input can belong to it.
        if (frame < 1) {
            error = AtLine(number, "frames count from 1");
            return false;
        }
        if (!ReadEntry(line, kind, entry, lineError)) {
            error = AtLine(number, lineError);
            return false;
        }
        // A window run has one step per frame, each before the frame's input.
        if (kind == Kind::STEP) {
            if (!file.window) {
                error = AtLine(number, "a step in a run without a window");
                return false;
            }
            // No gap and no repeat: after the step of frame 4 only 5 is accepted. The first step
            // must be frame 1, as lastStep starts at 0.
            if (frame != lastStep + 1) {
                error =
                    AtLine(number, "the step of frame " + std::to_string(frame) +
                                       " follows the step of frame " + std::to_string(lastStep));
                return false;
            }
            lastStep = frame;
        } else if (file.window && frame != lastStep) {
            // With lastStep at 4, input of frame 5 fails until the step of frame 5 has been read.
            error = AtLine(number,
                           "input of frame " + std::to_string(frame) + " without the frame's step");
            return false;
        }
        lastFrame = frame;
        file.entries.push_back(std::move(entry));
    }
    if (!header) {
        error = "the file is empty";
        return false;
    }
    if (!ended) {
        error = "the replay is cut short: it has no end line";
        return false;
    }
    out = std::move(file);
    return true;
}

std::string ReplayHeaderLine(const ReplayFile& file) {
    Json h = Json::object();
    h["replay"] = ReplayFile::MAGIC;
    h["format"] = file.format;
    h["version"] = file.version;
    h["seed"] = file.seed;
    h["width"] = file.width;
    h["height"] = file.height;
    if (file.safeArea) {
        const SafeAreaInsets& s = *file.safeArea;
        h["safeArea"] = Json::array({s.left, s.top, s.right, s.bottom});
    } else {
        h["safeArea"] = nullptr;
    }
    h["window"] = file.window;
    h["clock"] = file.clock;
    if (file.store)
        h["store"] = *file.store;
    else
        h["store"] = nullptr;
    // ReadHeader accepts nothing but an object here.
    h["game"] = file.game.is_object() ? file.game : Json::object();
    return WriteJson(h);
}

std::string ReplayEntryLine(const ReplayEntry& e) {
    Json j = Json::object();
    j["f"] = e.frame;
    j["t"] = NameOf(e.kind);
    switch (e.kind) {
        case Kind::STEP:
            j["dt"] = e.dt;
            j["wall"] = e.wall;
            break;
        case Kind::POINTER_DOWN:
        case Kind::POINTER_UP:
        case Kind::POINTER_MOVE:
            j["b"] = e.button;
            j["x"] = json_detail::FloatToJson(e.x);
            j["y"] = json_detail::FloatToJson(e.y);
            break;
        case Kind::KEY_DOWN:
        case Kind::KEY_UP:
            j["key"] = e.key;
            break;
        case Kind::SIZE:
            j["w"] = e.width;
            j["h"] = e.height;
            break;
        case Kind::CALL:
            j["name"] = e.name;
            j["arg"] = e.arg;
            break;
    }
    return WriteJson(j);
}

std::string ReplayEndLine(int64_t frames, const std::string& endStore) {
    Json j = Json::object();
    j["f"] = frames;
    j["t"] = "end";
    // An empty fingerprint stands for no store file and becomes null, which ReadReplay turns back
    // into an empty string.
    if (endStore.empty())
        j["store"] = nullptr;
    else
        j["store"] = endStore;
    return WriteJson(j);
}

// Each byte is xored in before the multiplication, which wraps modulo 2^64. Input without bytes
// still gives 16 digits, so it differs from the empty string that means no store.
std::string StoreFingerprint(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    // unsigned char keeps bytes from 0x80 up from being sign-extended into the upper bits of the
    // hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace engine
