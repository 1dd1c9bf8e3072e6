# Makes the sample bundle's 3D assets into OUT as `make sample-scene` does
# and fails when any differs from the copy in BUNDLE: the committed files
# are what the asset tools make.
file(REMOVE_RECURSE "${OUT}")
include("${CMAKE_CURRENT_LIST_DIR}/MakeSampleScene.cmake")
foreach(name cube.j3d cube.png spark.png sky.j3d sky.png ground.map ground.png crate.j3d crate.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}" "${BUNDLE}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "bundle 3D asset ${name} is not what the asset tools make: run make sample-scene")
  endif()
endforeach()
