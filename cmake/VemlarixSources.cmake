# Adds every source, header and form of the calling folder to vemlarix_core.
# Files named in the optional EXCLUDE list stay out (for example main.cpp).
function(vemlarix_add_folder_sources)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    foreach(name ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    endforeach()
    if(sources)
        target_sources(vemlarix_core PRIVATE ${sources})
    endif()
endfunction()
