#pragma once

// Interrupt and termination signals (Ctrl+C, kill) ask the program to stop:
// the next idle pass ends it through exit(0), so the exit hook runs as after
// the escape key. A second signal ends the process at once, for a program
// stuck before it reaches that pass.
void ofInstallStopSignals();
bool ofStopRequested();
