/*
 * Keeps a list of named integer parameters and turns a change of one into SetActive calls on the
 * children listed for its values. Values come in through SetInteger, AddParameter or the template
 * fields that Configure reads, and Apply does the switching. Configure only stores what it reads,
 * so a template's defaults reach the children in OnEnable, which applies the whole list again.
 */
#include "engine/widgets/Animator.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/Template.h"

namespace engine {

// The result points into the vector, so it holds only until the next push_back; code that adds an
// entry takes its address afresh from back().
Animator::Parameter* Animator::FindParameter(const std::string& name) {
    for (auto& p : _parameters)
        if (p.name == name) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::FindParameter(const std::string& name) const {
    for (auto& p : _parameters)
        if (p.name == name) return &p;
    return nullptr;
}

bool Animator::HasParameter(const std::string& name) const {
    return FindParameter(name) != nullptr;
}

void Animator::SetInteger(const std::string& name, int value) {
    Parameter* p = FindParameter(name);
    if (!p) {
        Log::Warning("Animator has no parameter " + name + " on: " + GetName());
        return;
    }
    // Store first: Apply compares each state's value with the one held in the parameter.
    p->value = value;
    Apply(*p);
}

int Animator::GetInteger(const std::string& name) const {
    const Parameter* p = FindParameter(name);
    if (!p) {
        Log::Warning("Animator has no parameter " + name + " on: " + GetName());
        return 0;
    }
    return p->value;
}

void Animator::AddParameter(const std::string& name, int defaultValue, States states) {
    Parameter* p = FindParameter(name);
    if (!p) {
        _parameters.push_back({});
        p = &_parameters.back();
        p->name = name;
    }
    p->value = defaultValue;
    p->states = std::move(states);
    // Without an object there are no children to search, so the value is just kept until OnEnable
    // applies it.
    if (GetGameObject()) Apply(*p);
}

void Animator::OnEnable() {
    // List order matters when two parameters name the same child: the later one decides.
    for (auto& p : _parameters) Apply(p);
}

void Animator::Apply(const Parameter& parameter) {
    Transform* self = GetTransform();
    if (!self) return;
    // One walk serves both passes, with `current` choosing the lists of the present value or those
    // of the other values. With states 0: Idle and 1: Press and the value 1, the false pass visits
    // Idle and the true pass visits Press.
    auto each = [&](bool current, auto&& visit) {
        for (auto& [value, paths] : parameter.states)
            if ((value == parameter.value) == current)
                for (auto& path : paths) {
                    if (Transform* t = self->Find(path))
                        visit(t->GetGameObject());
                    else
                        Log::Warning("Animator state child not found: " + path +
                                     " on: " + GetName());
                }
    };
    // Hide first, so that a child listed for both the old and the new value stays shown.
    each(false, [](GameObject* go) { go->SetActive(false); });
    each(true, [](GameObject* go) { go->SetActive(true); });
}

void Animator::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    if (!fields.contains("parameters")) return;
    const Json& parameters = fields["parameters"];
    if (!parameters.is_object()) {
        Log::Warning("Animator parameters are not an object on: " + GetName());
        return;
    }
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        const Json& description = it.value();
        int defaultValue = 0;
        ReadInt(description, "default", defaultValue);
        States states;
        if (description.is_object() && description.contains("states") &&
            description["states"].is_object()) {
            const Json& list = description["states"];
            for (auto s = list.begin(); s != list.end(); ++s) {
                const std::string& key = s.key();
                int value = 0;
                auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
                // The whole key must be used up: "1x" stops early and is skipped, as are an empty
                // key and a number too large for int.
                if (error != std::errc() || end != key.data() + key.size()) {
                    Log::Warning("Animator state value is not a whole number: " + key +
                                 " on: " + GetName());
                    continue;
                }
                std::vector<std::string> paths;
                if (s.value().is_array()) {
                    for (const Json& path : s.value())
                        if (path.is_string()) paths.push_back(path.get<std::string>());
                } else if (s.value().is_string()) {
                    paths.push_back(s.value().get<std::string>());
                }
                // The states are a plain list, so the keys "1" and "01" give two entries for the
                // value 1, and Apply visits both.
                states.emplace_back(value, std::move(paths));
            }
        }
        // The children do not exist yet while the template is built; the
        // default shows when the animator is first enabled.
        Parameter* p = FindParameter(it.key());
        // A name that is already present is overwritten, which keeps one entry per name.
        if (!p) {
            _parameters.push_back({});
            p = &_parameters.back();
            p->name = it.key();
        }
        p->value = defaultValue;
        p->states = std::move(states);
    }
}

}  // namespace engine
