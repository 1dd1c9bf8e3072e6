# Makes the sample bundle's 3D assets in OUT: the pictures with PAINTER
# (zqx-sample-scene), the models and the terrain's height map from
# scripts/sample-scene with the asset tools (MakeAssets.cmake).
set(SRC "${CMAKE_CURRENT_LIST_DIR}/../../../scripts/sample-scene")
include("${CMAKE_CURRENT_LIST_DIR}/MakeAssets.cmake")
zqx_run_tool("${PAINTER}" "${OUT}")
