# Where the program and its data live in the build tree.
# The program resolves its data folder as "../../../data/" from its own folder,
# so the executable sits three levels below the build root and data/ beside them.
set(HP_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(HP_APP_DIR ${CMAKE_BINARY_DIR}/apps/handpointer/bin)
# Private OpenNI installation: modules.xml lives under var/lib/ni, our module under lib.
set(HP_OPENNI_DIR ${HP_DATA_DIR}/openni)
set(HP_RECORDINGS_DIR ${HP_DATA_DIR}/openni/recordings)
set(HP_SCENES_DIR ${CMAKE_BINARY_DIR}/scenes)
file(MAKE_DIRECTORY ${HP_DATA_DIR} ${HP_OPENNI_DIR}/var/lib/ni ${HP_OPENNI_DIR}/lib ${HP_RECORDINGS_DIR} ${HP_SCENES_DIR})
