/*
 * Repeats one menu: draw it, poll the keyboard, run the action of the matching key. Setting redraw
 * ends only the inner poll, so the outer loop draws the menu again over whatever the action left
 * on the screen.
 */
#include "korvane/menu_loop.h"

#include "console/console.h"
#include "korvane/exit.h"
#include "korvane/screen_frame.h"

void RunMenu(const std::function<void()>& draw, const std::string& leave,
             const std::vector<MenuChoice>& choices) {
  for (;;) {
    draw();
    for (bool redraw = false; !redraw;) {
      const std::string key = console::InKey();
      if (key == leave || key == kEscKey) return;
      if (key == kF10Key) {
        ExitDialog();
        console::Color(0, 15);
        redraw = true;
      }
      for (const MenuChoice& choice : choices) {
        if (key == choice.key) {
          choice.action();
          redraw = true;
          break;
        }
      }
    }
  }
}
