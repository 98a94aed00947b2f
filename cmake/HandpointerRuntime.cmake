# hp_runtime: only what running the program needs (the program, the user-tracker
# module, the data folder's configuration and the demo recording), without the
# tests and benchmarks. scripts/run builds this target.
add_custom_target(hp_runtime)
foreach(target handpointer usertracker_module hp_data_config scenes_demo_recording)
  if(TARGET ${target})
    add_dependencies(hp_runtime ${target})
  endif()
endforeach()
