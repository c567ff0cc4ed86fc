#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

class IFont;

// A named maker of fonts; its name is the key the font manager registers it under and the
// value of a font node's "TYPE".
class IFontFactory : public NamedObject {
public:
    explicit IFontFactory(const std::wstring& name)
        : NamedObject(name)
    {
    }

    // Configures the factory from its "FONT_FACTORY" node; the base reads nothing.
    virtual void LoadFactory(const XML::Node&) {}
    bool Load(const XML::Node& node) override
    {
        LoadFactory(node);
        return true;
    }
    // A new font of that name with the default settings; the caller owns it (null when none
    // could be made). Create is not called.
    virtual IFont* CreateFont(const std::wstring& name) = 0;
    // A new font loaded from a "FONT" node.
    virtual IFont* CreateFont(const XML::Node& node) = 0;
};

} // namespace Engine
