// The key loop every menu of KORVANE shares.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct MenuChoice {
  std::string key;
  std::function<void()> action;
};

// Draws the menu, then polls until one of its keys arrives (keys already waiting are not
// discarded first); other keys do nothing. A choice is carried out and the menu drawn again;
// Escape or the `leave` key returns; F10 asks for the exit and draws the menu again when the
// learner stays.
void RunMenu(const std::function<void()>& draw, const std::string& leave,
             const std::vector<MenuChoice>& choices);
