# Writes the sample bundle's 3D assets into OUT with TOOL and fails when any
# differs from the copy in BUNDLE: the committed files are what
# `make sample-scene` makes.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${TOOL}" "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${status}")
endif()
foreach(name cube.j3d cube.png spark.png sky.j3d sky.png ground.map ground.png crate.j3d crate.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}" "${BUNDLE}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "bundle 3D asset ${name} is not what zqx-sample-scene writes: run make sample-scene")
  endif()
endforeach()
