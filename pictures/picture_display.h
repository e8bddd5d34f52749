// PIXDISPL: the two full-screen pictures, in the variant the adapter calls for, or the text
// notice in their place.
#pragma once

// The title picture, held for 4 seconds.
void ShowTitlePicture();
// The periodic table, held until a key.
void ShowPeriodicTable();
// Reads keys without waiting until one arrives, and drops it.
void WaitForKey();
// The notice that takes a picture's place on adapters without one, held for 3 seconds.
void TextNotice();
