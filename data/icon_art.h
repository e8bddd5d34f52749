// The program's icon: the title picture's atom on the PC's blue, as a PNG image of any size
// (drawn four times larger and averaged down, so that its lines are smooth) and as SVG.
#pragma once

#include <string>

#include "host/frame_image.h"

host::Image DrawIcon(int size);
std::string IconSvg();
