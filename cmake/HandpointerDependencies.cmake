# Every external library the project links, found once for all targets.
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(GLUT REQUIRED)
find_package(GLEW REQUIRED)
find_package(X11 REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RTAUDIO REQUIRED IMPORTED_TARGET rtaudio)

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(FreeImage::FreeImage UNKNOWN IMPORTED)
set_target_properties(FreeImage::FreeImage PROPERTIES
  IMPORTED_LOCATION ${FREEIMAGE_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})

# OpenNI 1.5: its headers warn under -Wall, so they are system headers.
find_path(OPENNI_INCLUDE_DIR XnCppWrapper.h PATH_SUFFIXES ni REQUIRED)
find_library(OPENNI_LIBRARY OpenNI REQUIRED)
add_library(OpenNI::OpenNI UNKNOWN IMPORTED)
set_target_properties(OpenNI::OpenNI PROPERTIES
  IMPORTED_LOCATION ${OPENNI_LIBRARY}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${OPENNI_INCLUDE_DIR}
  INTERFACE_INCLUDE_DIRECTORIES ${OPENNI_INCLUDE_DIR})
