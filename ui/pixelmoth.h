#pragma once

// The program's main module: runs the picker on whatever desktop backend is current and
// returns the process exit code once its window has closed.
int RunPixelmoth();
