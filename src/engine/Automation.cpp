/*
 * Reads one JSON command per line, carries it out against the running game and writes one JSON
 * reply line for it. Run reads and answers, and Execute picks the command. Commands that name an
 * object look it up first, then tap it or report on it. Game time moves here only through
 * StepFrames, which the stepping, waiting and tapping commands all end in. Hooks, added commands,
 * added snapshot members and captured log lines sit in one state shared by every call, so hooks
 * must be set before the commands that need them.
 */
#include "engine/Automation.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Prefs.h"
#include "engine/StopSignals.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

namespace {

struct DriverState {
    Automation::Hooks hooks;
    std::map<std::string, Automation::Command> commands;
    // A vector, not a map, because the snapshot writes the members in the order they were first
    // added.
    std::vector<std::pair<std::string, Automation::Member>> members;
    // Grows with each logged line once Install has run, and is emptied only by Snapshot.
    std::vector<LogLine> logSinceSnapshot;
    // Zero means the log sink is not registered yet.
    int sinkId = 0;
};

DriverState& State() {
    return EngineContext::Get<DriverState>(EngineContext::Part::AUTOMATION);
}

Json Ok() {
    Json reply = Json::object();
    reply["ok"] = true;
    return reply;
}

Json FrameReply() {
    Json reply = Ok();
    reply["frame"] = Time::FrameCount();
    return reply;
}

// Leaves out untouched when the member is absent or not a number, so a default the caller put
// there survives. Both cases answer false; a caller that treats them differently must test
// contains itself.
bool NumberMember(const Json& cmd, const char* key, double& out) {
    if (!cmd.contains(key) || !cmd[key].is_number()) return false;
    out = cmd[key].get<double>();
    return true;
}

// Tries the whole path below this node before going deeper, so a match relative to a higher node
// wins over one within its subtree. Path segments are never split up between levels.
Transform* FindDeep(Transform* node, const std::string& path) {
    if (Transform* direct = node->Find(path)) return direct;
    for (Transform* child : node->Children())
        if (Transform* found = FindDeep(child, path)) return found;
    return nullptr;
}

}  // namespace

namespace detail {
EngineContext::PartState AutomationPart() {
    return EngineContext::Make<DriverState>();
}
}  // namespace detail

// Walks up the parents and puts each name in front. For Screen/Panel/Button with from at Screen
// the result is "Panel/Button". A null object gives an empty string, and a from that is not an
// ancestor lets the walk run to the top.
std::string Automation::ObjectPath(GameObject* object, const Transform* from) {
    std::string path;
    for (Transform* t = object ? object->GetTransform() : nullptr; t && t != from;
         t = t->GetParent())
        path = path.empty() ? t->GetGameObject()->name : t->GetGameObject()->name + "/" + path;
    return path;
}

Json Automation::Fail(const std::string& error) {
    Json reply = Json::object();
    reply["ok"] = false;
    reply["error"] = error;
    return reply;
}

Automation::Hooks& Automation::GetHooks() {
    return State().hooks;
}

// Execute tests its built-in names first, so a command added under one of those, such as "step",
// is never reached.
void Automation::AddCommand(const std::string& name, Command command) {
    State().commands[name] = std::move(command);
}

void Automation::AddStateMember(const std::string& name, Member member) {
    auto& members = State().members;
    for (auto& m : members)
        if (m.first == name) {
            // Replacing in place keeps the member's original position in the snapshot.
            m.second = std::move(member);
            return;
        }
    members.emplace_back(name, std::move(member));
}

void Automation::Install() {
    DriverState& s = State();
    if (s.sinkId) return;
    // The sink fetches the state on each line instead of holding on to s. Lines logged before this
    // call are not captured.
    s.sinkId = Log::AddSink([](const LogLine& line) { State().logSinceSnapshot.push_back(line); });
}

void Automation::StepFrames(int frames) {
    // A stop signal ends the steps at the next frame boundary.
    for (int i = 0; i < frames && !Loop::QuitRequested() && !StopSignals::Pending(); ++i) {
        // The clock moves before the frame so that the frame already sees its new time. With any
        // other kind of clock the cast gives null and time is not advanced here.
        if (auto* clock = dynamic_cast<VirtualClock*>(&Time::Clock()))
            clock->Advance(Loop::FIXED_DT);
        Loop::Frame(Loop::FIXED_DT);
        Audio::FollowGameTime(Time::GameTime());
    }
}

Transform* Automation::FindTheChild(Transform* parent, const std::string& path) {
    if (!parent) return nullptr;
    return FindDeep(parent, path);
}

Transform* Automation::ResolvePath(const std::string& path) {
    // "Screen/Panel/Button" splits into "Screen" and "Panel/Button". Without a slash the whole
    // path is the first segment and the rest is empty.
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : "";
    Transform* root = nullptr;
    if (State().hooks.resolveRoot) root = State().hooks.resolveRoot(first);
    if (!root) {
        // The walk visits every object even after a match, so the test on root keeps the first
        // parentless object of that name.
        World::ForEachObject(true, [&](GameObject* go) {
            if (!root && !go->GetTransform()->GetParent() && go->name == first)
                root = go->GetTransform();
        });
    }
    if (!root) return nullptr;
    return FindTheChild(root, rest);
}

Json Automation::TapPixel(Vector2 pixel, Transform* target) {
    DriverState& s = State();
    if (!s.hooks.pointerDown || !s.hooks.pointerUp) return Automation::Fail("no input path");
    // The target may go during the frames of the tap; a handle notices.
    Ref<GameObject> targetObject(target ? target->GetGameObject() : nullptr);
    // Built before any frame runs, since the target may no longer exist when the failure text
    // needs its path.
    const std::string targetPath =
        target ? (s.hooks.namePath ? s.hooks.namePath(target->GetGameObject())
                                   : ObjectPath(target->GetGameObject()))
               : "";
    s.hooks.pointerDown(pixel);
    StepFrames(1);
    // The pressed object is read, named and checked before the release, because the release frame
    // may destroy it. After that only its path and the null test are used.
    GameObject* hit = s.hooks.lastPressed ? s.hooks.lastPressed() : nullptr;
    std::string hitPath;
    bool onTarget = !target;
    if (hit) {
        hitPath = s.hooks.namePath ? s.hooks.namePath(hit) : ObjectPath(hit);
        // Climbing from the pressed object to its ancestors accepts a press on a child, such as a
        // label inside the target button. If the target vanished during the frame, onTarget stays
        // false.
        if (GameObject* wanted = targetObject.Get())
            for (Transform* t = hit->GetTransform(); t && !onTarget; t = t->GetParent())
                onTarget = t->GetGameObject() == wanted;
    }
    // Released even after a miss, so the pointer is not left down for the next command.
    s.hooks.pointerUp(pixel);
    StepFrames(1);
    if (!hit) {
        Json reply = Automation::Fail("nothing received the press");
        reply["frame"] = Time::FrameCount();
        return reply;
    }
    if (!onTarget) {
        Json reply = Automation::Fail("the press landed on " + hitPath + ", not on " + targetPath);
        reply["hit"] = hitPath;
        reply["frame"] = Time::FrameCount();
        return reply;
    }
    Json reply = Ok();
    reply["hit"] = hitPath;
    reply["frame"] = Time::FrameCount();
    return reply;
}

Json Automation::Snapshot() {
    DriverState& s = State();
    Json state = Ok();
    state["frame"] = Time::FrameCount();
    state["time"] = Time::GameTime();
    Scene* scene = World::ActiveScene();
    state["scene"] = scene ? scene->name : "";
    state["prefs"] = Prefs::Flushed();
    // Then what the program added, in the order it was added.
    for (auto& [name, member] : s.members) state[name] = member();
    Json log = Json::array();
    for (auto& line : s.logSinceSnapshot) {
        Json l = Json::object();
        l["level"] = LogLevelName(line.level);
        l["text"] = line.text;
        log.push_back(l);
    }
    // Each snapshot therefore carries only the lines since the previous one, including those
    // logged while the members above were computed.
    s.logSinceSnapshot.clear();
    state["log"] = log;
    return state;
}

namespace {

// The object a command names by its "path"; null with the failure to answer
// when the member is missing or names nothing.
Transform* CommandTarget(const Json& cmd, std::string& path, Json& failure) {
    if (!cmd.contains("path") || !cmd["path"].is_string()) {
        failure = Automation::Fail("\"path\" missing");
        return nullptr;
    }
    path = cmd["path"].get<std::string>();
    Transform* target = Automation::ResolvePath(path);
    if (!target) failure = Automation::Fail("path does not resolve: " + path);
    return target;
}

}  // namespace

// Only ever sets quit to true, so the caller must pass it in as false.
Json Automation::Execute(const std::string& line, bool& quit) {
    DriverState& s = State();
    Json cmd;
    std::string error;
    if (!ParseJson(line, cmd, &error)) return Automation::Fail("not valid JSON: " + error);
    if (!cmd.is_object() || !cmd.contains("cmd") || !cmd["cmd"].is_string())
        return Automation::Fail("a command is an object with a \"cmd\" string");
    std::string name = cmd["cmd"].get<std::string>();
    if (name == "step") {
        double frames = 1;
        if (cmd.contains("frames") && !NumberMember(cmd, "frames", frames))
            return Automation::Fail("\"frames\" must be a number");
        // Checked before the cast so the value fits an int. Fractions are cut off: 2.7 steps 2
        // frames.
        if (frames < 0 || frames > 10'000'000) return Automation::Fail("\"frames\" out of range");
        StepFrames(static_cast<int>(frames));
        return FrameReply();
    }
    if (name == "wait") {
        double seconds = 0;
        if (!NumberMember(cmd, "seconds", seconds) || seconds < 0 || seconds > 1e6)
            return Automation::Fail("\"seconds\" must be a non-negative number");
        // Rounds up to whole frames at 60 per second: 0.5 gives 30, and 0.51 (30.6) gives 31. The
        // small subtraction stops floating-point error just above a whole number from adding a
        // frame.
        StepFrames(static_cast<int>(std::ceil(seconds * 60 - 1e-9)));
        return FrameReply();
    }
    if (name == "tap") {
        std::string path;
        Json failure;
        Transform* target = CommandTarget(cmd, path, failure);
        if (!target) return failure;
        Vector2 pixel;
        if (!s.hooks.centerPixel || !s.hooks.centerPixel(target, pixel))
            return Automation::Fail("object has no place on the screen: " + path);
        return TapPixel(pixel, target);
    }
    if (name == "locate") {
        std::string path;
        Json failure;
        Transform* target = CommandTarget(cmd, path, failure);
        if (!target) return failure;
        Rect r;
        if (!s.hooks.rectPixels || !s.hooks.rectPixels(target, r))
            return Automation::Fail("object has no place on the screen: " + path);
        Json reply = Ok();
        reply["x"] = r.x;
        reply["y"] = r.y;
        reply["width"] = r.width;
        reply["height"] = r.height;
        reply["active"] = target->GetGameObject()->ActiveInHierarchy();
        return reply;
    }
    if (name == "click") {
        double x = 0, y = 0;
        if (!NumberMember(cmd, "x", x) || !NumberMember(cmd, "y", y))
            return Automation::Fail("\"x\" and \"y\" must be numbers");
        Vector2 reference{static_cast<float>(x), static_cast<float>(y)};
        // Without the hook the given point is used as a pixel unchanged.
        Vector2 pixel = s.hooks.referenceToPixel ? s.hooks.referenceToPixel(reference) : reference;
        return TapPixel(pixel);
    }
    if (name == "key") {
        if (!cmd.contains("key") || cmd["key"] != "back")
            return Automation::Fail("only the key \"back\" exists");
        // The back key ends the game at once, without writing anything.
        if (s.hooks.backKey) s.hooks.backKey();
        quit = true;
        Json reply = Ok();
        reply["quit"] = true;
        return reply;
    }
    if (name == "screenshot") {
        if (!cmd.contains("file") || !cmd["file"].is_string())
            return Automation::Fail("\"file\" missing");
        std::string file = cmd["file"].get<std::string>();
        int width = 0, height = 0;
        if (!s.hooks.screenshot || !s.hooks.screenshot(file, width, height))
            return Automation::Fail("screenshot could not be written: " + file);
        Json reply = Ok();
        reply["file"] = file;
        reply["width"] = width;
        reply["height"] = height;
        return reply;
    }
    if (name == "state") return Snapshot();
    if (name == "quit") {
        quit = true;
        return Ok();
    }
    auto it = s.commands.find(name);
    if (it != s.commands.end()) return it->second(cmd);
    return Automation::Fail("unknown command: " + name);
}

int Automation::Run(std::istream& in, std::ostream& out) {
    Install();
    std::string line;
    while (!StopSignals::Pending()) {
        bool got = false;
        {
            // Scoped to the blocking read alone; it ends before the command executes.
            StopSignals::Idle waiting;
            got = static_cast<bool>(std::getline(in, line));
        }
        if (!got) break;
        // Lets scripts with CRLF line ends parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool quit = false;
        Json reply = Execute(line, quit);
        out << WriteJson(reply) << '\n';
        // Flushed per reply, so a program that waits for the answer before sending its next
        // command does not hang.
        out.flush();
        // Tested after the reply is written, so the command that ends the run is still answered.
        if (quit || Loop::QuitRequested()) break;
    }
    return 0;
}

}  // namespace engine
