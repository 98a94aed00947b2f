/*
 * Every caller shares one function-local static connection, whose initialisation is thread-safe.
 */
#include "X11Display.h"

#include "X11Connection.h"

Display* interactionDisplay() {
    static X11Connection connection("Interaction mode: no X display (check $DISPLAY): no buttons, whole-screen pointer");
    return connection.display();
}
