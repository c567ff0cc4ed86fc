#pragma once
// Window paths ("PANEL|BUTTON"): the window search of the GUI system and the check box's group
// read them by the same rules.

#include <string>
#include <vector>

#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowSearch.h"

namespace Engine::GUIWindowPath {

// The parts between the separators, empty ones dropped ("A||B" is A, B). A path of fewer than
// two parts is a plain name, looked up whole.
std::vector<std::wstring> Split(const std::wstring& path);

// From the windows the first part found, each later part in turn: the windows below those found
// so far that match step with that part as its name. A window below two windows of the set is
// kept once.
GUIWindow::WindowList Follow(GUIWindow::WindowList found, const std::vector<std::wstring>& parts,
                             GUIWindowSearchParam step);

} // namespace Engine::GUIWindowPath
