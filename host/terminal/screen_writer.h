// What the terminal host sends to draw cells: only the cells that changed, colour and
// attribute codes only where they change from the cell before, the cursor moved only where
// it is seen, and each frame in one write. The codes come from the terminal's description
// (terminfo, as ncurses loaded it).
#pragma once

#include <cstddef>
#include <string>

namespace host {

// How a cell looks: terminal colour numbers (-1: the terminal's default) and attributes.
struct CellLook {
  int fg = -1, bg = -1;
  bool bold = false, blink = false, reverse = false, underline = false;
  bool operator==(const CellLook& o) const {
    return fg == o.fg && bg == o.bg && bold == o.bold && blink == o.blink && reverse == o.reverse &&
           underline == o.underline;
  }
};

class ScreenWriter {
 public:
  // Reads the terminal's codes; after ncurses has started.
  void Load();
  // Whatever the terminal shows, its cursor and its attributes are not known (at the start,
  // after a picture or a resize).
  void Forget();
  // Clears the screen to `background` where the terminal erases in the colour set (bce);
  // false where the cleared cells are in the terminal's own background instead.
  bool Clear(const CellLook& background = CellLook());
  // The cell (row, col from 0) as `glyph` (UTF-8, or one byte of the alternate character set
  // where `alternate`) in `look`.
  void Put(int row, int col, const std::string& glyph, bool alternate, const CellLook& look);
  // The cursor: shown at (row, col), or hidden where it is.
  void Cursor(bool visible, int row, int col);
  void Text(int row, int col, const std::string& text);  // plain text, for notices
  // Sends what the frame needs in one write; true if anything was sent. A terminal that
  // takes nothing holds it here until it reads again, or a request to end comes.
  bool Flush();
  // Bytes of the writer's own (a picture, a query), sent the same way; false if they could
  // not all go out.
  bool Send(const std::string& bytes);
  // Normal attributes and the cursor shown, sent now: the terminal as a shell expects it.
  // False when the terminal took not all of it within a moment (it does not read).
  bool Finish();
  // The descriptor the writer sends on: the terminal opened anew, non-blocking, so that a
  // terminal that does not read never holds the program past a request to end.
  int fd() const { return fd_; }
  size_t pending() const { return out_.size(); }

 private:
  void Move(int row, int col);
  void SetLook(const CellLook& look);
  void Cap(const char* code);
  bool SendBytes(const char* data, size_t size, int wait_ms);

  const char *cup_ = nullptr, *cuf_ = nullptr, *sgr0_ = nullptr, *bold_ = nullptr,
             *blink_ = nullptr;
  const char *rev_ = nullptr, *smul_ = nullptr, *setaf_ = nullptr, *setab_ = nullptr;
  const char *civis_ = nullptr, *cnorm_ = nullptr, *clear_ = nullptr;
  const char *smacs_ = nullptr, *rmacs_ = nullptr;
  bool last_cell_scrolls_ = false;  // writing the bottom right cell would scroll the screen
  int lines_ = 25, cols_ = 80;
  std::string out_;
  int row_ = -1, col_ = -1;  // where the terminal's cursor is; -1: not known
  bool look_known_ = false, alternate_ = false;
  CellLook look_;
  int cursor_visible_ = -1;  // as the terminal has it; -1: not known
  bool bce_ = false;         // the terminal erases in the background colour set
  int fd_ = 1;
};

}  // namespace host
