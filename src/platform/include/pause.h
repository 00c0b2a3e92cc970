// Suspends the program for a number of milliseconds.
#pragma once

void pauseFor(int milliseconds);
