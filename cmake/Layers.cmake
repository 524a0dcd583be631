# A layer is the library of one folder under src/. Its include path is a tree of its own that holds
# links to that folder and to the folders of the layers below it and nothing else, so that
# `#include "scenes/..."` from a lower layer finds no such file and the build stops there.
function(qmv_layer name)
  set(tree "${CMAKE_BINARY_DIR}/layers/${name}")
  file(MAKE_DIRECTORY "${tree}")
  foreach(folder ${name} ${ARGN})
    if(NOT EXISTS "${tree}/${folder}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${tree}/${folder}" SYMBOLIC)
    endif()
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/*.cpp")
  # A folder named *_module is a module opened at run time, built by a target of its own.
  list(FILTER sources EXCLUDE REGEX "_module/")
  add_library(qmv_${name} STATIC ${sources})
  target_include_directories(qmv_${name} PUBLIC "${tree}")
  foreach(below ${ARGN})
    target_link_libraries(qmv_${name} PUBLIC qmv_${below})
  endforeach()
endfunction()
