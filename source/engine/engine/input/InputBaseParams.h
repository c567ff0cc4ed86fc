#pragma once

namespace Engine {

namespace XML {
class Node;
}

// The input settings a player keeps from one run to the next: the "INPUT" node of the init
// file's "DEFAULT_CONFIG" and of the configuration file. The key and mouse plug-ins are made
// with a reference to them. No setting is defined yet; load and save keep the node's place in
// the configuration.
class InputBaseParams {
public:
    InputBaseParams() = default;
    InputBaseParams(const InputBaseParams&) = default;
    InputBaseParams& operator=(const InputBaseParams&) = default;
    virtual ~InputBaseParams();

    virtual void Load(const XML::Node& node);
    virtual void Save(XML::Node& node) const;
};

} // namespace Engine
