# Makes the sample bundle's 3D assets in OUT: the pictures with PAINTER
# (zqx-sample-scene), the models from scripts/sample-scene/*.json with
# MODEL (zqx-model) and the terrain's height map from its grey picture with
# HEIGHTMAP (zqx-heightmap).
file(MAKE_DIRECTORY "${OUT}")
set(src "${CMAKE_CURRENT_LIST_DIR}/../../../scripts/sample-scene")
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${status}")
  endif()
endfunction()
run("${PAINTER}" "${OUT}")
foreach(model cube sky crate)
  run("${MODEL}" "${src}/${model}.json" "${OUT}/${model}.j3d")
endforeach()
run("${HEIGHTMAP}" "${src}/ground-heights.png" "${OUT}/ground.map")
