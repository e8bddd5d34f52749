// The element data screen: every field of one element of the table.
#pragma once

// Draws the element at `index` and waits for one key: Escape or any other key returns, F10
// asks for the exit and draws the element again when the learner stays.
void ShowElement(float index);
// Draws the element at `index` on rows 1 to 21 and returns at once.
void DrawElement(float index);
