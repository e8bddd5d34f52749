// LUMBRISK, the program the learner starts: the title picture, the twinkling title box, and
// then the main program in its place.
#pragma once

int LumbriskMain();
