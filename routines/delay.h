// Waiting by the time-of-day clock, across midnight.
#pragma once

void Delay(float seconds);
