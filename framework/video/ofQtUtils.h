#pragma once

// Leaves the movie library if it was entered; later calls do nothing.
void closeQuicktime();
