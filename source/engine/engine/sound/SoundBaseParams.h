#pragma once

#include "engine/engine/foundation/Node.h"

namespace Engine {

// The sound settings of the configuration's "SOUND" node, handed to the back-end. The settings
// are kept as the node holds them, so a configuration written back loses none of them: a later
// load overrides an attribute of the same name and replaces the children of the same name.
class SoundBaseParams {
public:
    SoundBaseParams();
    virtual ~SoundBaseParams() = default;

    virtual void Load(const XML::Node& node);
    // Appends the settings to the node.
    virtual void Save(XML::Node& node) const;

    const XML::Node& GetSettings() const { return m_settings; }

private:
    XML::Node m_settings;
};

} // namespace Engine
