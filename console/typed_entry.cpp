#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "pc/machine.h"
#include "pc/pc_keys.h"

namespace console {

namespace {

bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// One line typed at the cursor, with echo and line editing; ends with Enter.
class LineEditor {
 public:
  LineEditor() : start_row_(CursorRow()), start_col_(CursorCol()) {}

  std::string Read() {
    pc::Video& video = pc::Pc().video();
    const bool was_visible = video.cursor_visible();
    video.ShowCursor(true);
    Render();
    for (;;) {
      std::optional<uint16_t> word = InKeyWord();
      if (!word) continue;
      if (*word == pc::key::kEnter || (*word & 0xFF) == 0x0D) break;
      Edit(*word);
      Render();
    }
    // The cursor goes to the row after the entry.
    const int last = text_.empty() ? 0 : int(text_.size()) - 1;
    PlaceCursor(last);
    NewLine();
    video.ShowCursor(was_visible);
    return text_;
  }

 private:
  void Edit(uint16_t word) {
    const auto ascii = uint8_t(word & 0xFF);
    if (ascii == 0x00 || (ascii == 0xE0 && (word >> 8) != 0)) {
      switch (word & 0xFF00) {
        case pc::key::kLeft:
          pos_ = pos_ > 0 ? pos_ - 1 : 0;
          break;
        case pc::key::kRight:
          pos_ = std::min(pos_ + 1, text_.size());
          break;
        case pc::key::kHome:
          pos_ = 0;
          break;
        case pc::key::kEnd:
          pos_ = text_.size();
          break;
        case pc::key::kDel:
          if (pos_ < text_.size()) text_.erase(pos_, 1);
          break;
        default:
          break;
      }
      return;
    }
    if (ascii == 0x08) {
      if (pos_ > 0) text_.erase(--pos_, 1);
    } else if (ascii == 0x1B) {
      text_.clear();
      pos_ = 0;
    } else if ((ascii >= 0x20 || ascii == 0x09) && text_.size() < kMaxEntryLength) {
      text_.insert(pos_++, 1, char(ascii));
    }
  }

  // Cell of character i of the entry, scrolling rows 1 to 24 up when it lies below them.
  void Position(int i, int& row, int& col) {
    int linear = (start_row_ - 1) * 80 + (start_col_ - 1) + i;
    while (linear / 80 + 1 > 24 && start_row_ > 1 && start_row_ <= 24) {
      pc::Pc().video().ScrollUp(1, CurrentAttribute(), 0, 0, 23, 79);
      --start_row_;
      linear -= 80;
    }
    row = std::min(linear / 80 + 1, 25);
    col = linear % 80 + 1;
  }

  void PlaceCursor(int i) {
    int row, col;
    Position(i, row, col);
    Locate(row, col);
  }

  void Render() {
    const int cells = int(std::max(text_.size(), shown_));
    int last_row, last_col;
    Position(int(std::max(text_.size(), pos_)), last_row, last_col);  // scrolls first if needed
    for (int i = 0; i < cells; ++i) {
      int row, col;
      Position(i, row, col);
      const char c = size_t(i) < text_.size() ? text_[size_t(i)] : ' ';
      pc::Pc().video().WriteCell(row - 1, col - 1, c == '\t' ? ' ' : uint8_t(c),
                                 CurrentAttribute());
    }
    shown_ = text_.size();
    PlaceCursor(int(pos_));
  }

  int start_row_, start_col_;
  std::string text_;
  size_t pos_ = 0;
  size_t shown_ = 0;
};

std::string ReadEntryLine() {
  Print("? ");
  return LineEditor().Read();
}

void RedoFromStart() {
  PrintLine("Redo from start");
}

}  // namespace

std::optional<std::string> ParseTextEntry(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlankOrTab(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    const size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return std::string(line.substr(i + 1));
    for (size_t j = close + 1; j < line.size(); ++j) {
      if (line[j] != ' ') return std::nullopt;  // text after the closing quote
    }
    return std::string(line.substr(i + 1, close - i - 1));
  }
  std::string_view text = line.substr(i);
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::optional<float> ParseNumberEntry(std::string_view line) {
  while (!line.empty() && IsBlankOrTab(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlankOrTab(line.back())) line.remove_suffix(1);
  if (line.empty()) return 0.0f;
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  const NumberPrefix number = ReadNumberPrefix(line);
  if (number.length != line.size() || number.overflow) return std::nullopt;
  return float(number.value);
}

std::string InputText() {
  for (;;) {
    if (std::optional<std::string> text = ParseTextEntry(ReadEntryLine())) return *text;
    RedoFromStart();
  }
}

float InputNumber() {
  for (;;) {
    if (std::optional<float> value = ParseNumberEntry(ReadEntryLine())) return *value;
    RedoFromStart();
  }
}

}  // namespace console
