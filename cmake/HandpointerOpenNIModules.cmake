# The private OpenNI module list: OpenNI's own mock, codec and recorder modules,
# the Kinect driver when installed, and our user tracker. Written at generate time
# so it always names the module just built.
set(hp_modules /usr/lib/libnimMockNodes.so.0 /usr/lib/libnimCodecs.so.0 /usr/lib/libnimRecorder.so.0)
foreach(driver /usr/lib/libXnDeviceSensorV2.so.0 /usr/lib/libXnDeviceFile.so.0)
  if(EXISTS ${driver})
    list(APPEND hp_modules ${driver})
  endif()
endforeach()
set(hp_modules_xml "<Modules>\n")
foreach(m ${hp_modules})
  string(APPEND hp_modules_xml "    <Module path=\"${m}\" configDir=\"/etc/openni\" />\n")
endforeach()
if(TARGET usertracker_module)
  string(APPEND hp_modules_xml "    <Module path=\"$<TARGET_FILE:usertracker_module>\" />\n")
endif()
string(APPEND hp_modules_xml "</Modules>\n")
file(GENERATE OUTPUT ${HP_OPENNI_DIR}/var/lib/ni/modules.xml CONTENT "${hp_modules_xml}")
