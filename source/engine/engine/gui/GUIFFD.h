#pragma once

#include <memory>

namespace Engine {

class FFD;
class FFD_Mover;
namespace XML {
class Node;
}

// The free-form deformation of a window: one control-point grid and the mover that animates it.
// The window holds one; the GUI system keeps named ones as templates, which windows copy.
// Active means the window draws through the grid; an active record has both a grid and a mover
// made for that grid.
class GUIFFD {
public:
    // Empty and inactive.
    GUIFFD();
    // An active source gives a grid of its own (a copy with its own block in the matrix texture)
    // and the source's mover cloned for it; anything else gives an empty record. Never attached.
    GUIFFD(const GUIFFD& other);
    // The same as the copy: a grid and mover of its own, never attached.
    GUIFFD& operator=(const GUIFFD& other);
    ~GUIFFD();

    // A "FFD_PARAM" node: its first "FFD" child makes a new grid, and the mover is made by its
    // "MOVER" child, else cloned from the mover there was (a template's), else a spring mover
    // with factors 1.0. False, changing nothing, without an "FFD" child.
    bool Load(const XML::Node& node);
    // Gives the grid its rows in the shared matrix texture on the first call, then writes its
    // control points there. Called on active records only.
    void PrepareMatrixTexture();

    std::shared_ptr<FFD_Mover> GetMover() const { return m_mover; }
    std::shared_ptr<FFD> GetFFD() const { return m_grid; }
    bool IsActive() const { return m_active; }
    bool IsAttached() const { return m_attached; }

private:
    std::shared_ptr<FFD> m_grid;
    std::shared_ptr<FFD_Mover> m_mover;
    bool m_attached = false;
    bool m_active = false;
};

} // namespace Engine
