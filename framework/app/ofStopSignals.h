#pragma once

// Interrupt, termination and hang-up signals (Ctrl+C, kill, the terminal
// closed) ask the program to stop:
// the next idle pass ends it through exit(0), so the exit hook runs as after
// the escape key. A second signal ends the process at once, for a program
// stuck before it reaches that pass.
void ofInstallStopSignals();
bool ofStopRequested();
