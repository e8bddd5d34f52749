// The keyboard's type-ahead, emptied at the BIOS buffer's pointers.
#pragma once

void FlushKeyboard();
