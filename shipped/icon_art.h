// The program's icon: the title picture's atom on the PC's blue, as a PNG image of any size
// (drawn four times larger and averaged down, so that its lines are smooth) and as SVG.
#pragma once

#include <string>

#include "host/frame_image.h"

// `maskable`: for a web app's icon that the system crops to its own shape: the blue fills it
// all, and the atom stands within its middle circle.
host::Image DrawIcon(int size, bool maskable = false);
std::string IconSvg();
