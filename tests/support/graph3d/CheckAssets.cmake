# Makes the 3D assets of SRC into OUT as the make target does and fails when
# any differs from the committed copy in BUNDLE (TARGET names the make
# target that writes them again).
file(REMOVE_RECURSE "${OUT}")
include("${CMAKE_CURRENT_LIST_DIR}/MakeAssets.cmake")
if(PAINTER)
  zqx_run_tool("${PAINTER}" "${OUT}")
endif()
file(GLOB made RELATIVE "${OUT}" "${OUT}/*")
foreach(name IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}" "${BUNDLE}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${BUNDLE}/${name} is not what the asset tools make: run make ${TARGET}")
  endif()
endforeach()
