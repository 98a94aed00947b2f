/*
 * Guards FreeImage's start and shutdown with one flag, so repeating either call in a row does
 * nothing.
 */
#include "ofImage.h"

#include <FreeImage.h>

namespace {
bool bFreeImageInited = false;
}

void ofInitFreeImage() {
    if (bFreeImageInited) {
        return;
    }
    FreeImage_Initialise(FALSE);
    bFreeImageInited = true;
}

void ofCloseFreeImage() {
    if (!bFreeImageInited) {
        return;
    }
    FreeImage_DeInitialise();
    bFreeImageInited = false;
}
