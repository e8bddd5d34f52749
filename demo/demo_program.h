// A small program that shows the runtime at work: colours, the code page, a typed entry,
// keys, a tone and a clock on row 25 driven by the clock tick.
#pragma once

int DemoMain();
