#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

// A state switch driven by integer parameters: each value of a parameter
// names the children (paths below the animator's object) that it shows. When
// a parameter takes a value, the children listed for its other values are made
// inactive and those listed for the value active; a child listed for no value
// is left alone. A value without a list hides every listed child.
//
// Template: {"type": "Animator", "parameters": {"State": {"default": 0,
//            "states": {"0": ["Idle"], "1": ["Press", "Glow"]}}}}
class Animator : public Component {
    PL_COMPONENT(Animator)
  public:
    using States = std::vector<std::pair<int, std::vector<std::string>>>;

    void SetInteger(const std::string& name, int value);
    // 0 (and a warning) for a parameter the animator does not have.
    int GetInteger(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    // Adds a parameter (or replaces the one of that name) and shows its default.
    void AddParameter(const std::string& name, int defaultValue, States states);

    void Configure(const Json& fields, TemplateContext& context) override;

  protected:
    void OnEnable() override;

  private:
    struct Parameter {
        std::string name;
        int value = 0;
        States states;
    };
    Parameter* FindParameter(const std::string& name);
    const Parameter* FindParameter(const std::string& name) const;
    void Apply(const Parameter& parameter);
    std::vector<Parameter> _parameters;
};

}  // namespace engine
