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

# vemlarix_add_module(<name> <Qt library> <sources...>): a shared module that moduleloader loads
# on first use, so that its Qt library does not load before main(). Built into the build tree's
# module folder and installed into lib/vemlarix.
function(vemlarix_add_module name qtlib)
    add_library(${name} MODULE ${ARGN})
    target_link_libraries(${name} PRIVATE Qt5::Core ${qtlib})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VEMLARIX_MODULE_DIR}
        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    install(TARGETS ${name} LIBRARY DESTINATION lib/vemlarix)
    add_dependencies(vemlarix_core ${name})
endfunction()
