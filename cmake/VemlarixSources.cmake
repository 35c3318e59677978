# The code's floors, lowest first (docs/design.md, Layering). Each floor is one static library,
# vemlarix_<floor>, linked with the floor below it. A library's only include root is a folder of
# links in the build tree to the headers of its own floor; the roots of the floors below arrive
# with the libraries it links. An include of a header from a higher floor then fails to build.
include(VemlarixIncludeRules)

set(VEMLARIX_FLOORS ground widgets views app)
set(VEMLARIX_FLOOR_ROOT ${CMAKE_BINARY_DIR}/floors)

# Makes the floors' libraries, each linked with the one below. Links of an earlier configure
# go first, so that a moved or reclassified header leaves no link behind.
function(vemlarix_add_floors)
    file(REMOVE_RECURSE ${VEMLARIX_FLOOR_ROOT})
    set(below "")
    foreach(floor ${VEMLARIX_FLOORS})
        set(lib vemlarix_${floor})
        add_library(${lib} STATIC)
        file(MAKE_DIRECTORY ${VEMLARIX_FLOOR_ROOT}/${floor})
        target_include_directories(${lib} PUBLIC ${VEMLARIX_FLOOR_ROOT}/${floor}
            # Headers of classes built from Designer forms include what uic generates.
            ${CMAKE_BINARY_DIR}/${lib}_autogen/include)
        if(below)
            target_link_libraries(${lib} PUBLIC vemlarix_${below})
        endif()
        set(below ${floor})
    endforeach()
endfunction()

# vemlarix_link_headers(<root> <folder> <files...>): links the headers among <files> into
# <root>/<folder>, where an include by the path from the top finds them.
function(vemlarix_link_headers root folder)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(src ${ARGN})
        if(src MATCHES "\\.h$")
            get_filename_component(name ${src} NAME)
            file(CREATE_LINK ${src} ${root}/${folder}/${name} SYMBOLIC)
        endif()
    endforeach()
endfunction()

# vemlarix_add_folder_sources(<floor> [EXCLUDE files...] [GROUND|WIDGETS|VIEWS|APP names...])
# Adds every source, header and form of the calling folder to the library of <floor>, and links
# its headers into that floor's include root. A folder that spans floors names the files that
# sit elsewhere by base name (`exifinfo` for exifinfo.h and exifinfo.cpp) after the floor's
# keyword; new files land on the folder's own floor. Files named in EXCLUDE stay out.
function(vemlarix_add_folder_sources floor)
    string(TOUPPER "${VEMLARIX_FLOORS}" keywords)
    cmake_parse_arguments(ARG "" "" "EXCLUDE;${keywords}" ${ARGN})
    if(NOT floor IN_LIST VEMLARIX_FLOORS OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR
            "vemlarix_add_folder_sources: unknown floor or argument: ${floor} ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    # Files built elsewhere (EXCLUDE) are checked too.
    foreach(src ${sources})
        if(NOT src MATCHES "\\.ui$")
            vemlarix_check_includes(${src})
        endif()
    endforeach()
    foreach(name ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    endforeach()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})

    set(named "")
    foreach(keyword ${keywords})
        list(APPEND named ${ARG_${keyword}})
    endforeach()
    foreach(src ${sources})
        get_filename_component(base ${src} NAME_WE)
        set(file_floor ${floor})
        foreach(other ${VEMLARIX_FLOORS})
            string(TOUPPER ${other} keyword)
            if(base IN_LIST ARG_${keyword})
                set(file_floor ${other})
            endif()
        endforeach()
        if(named)
            list(REMOVE_ITEM named ${base})
        endif()
        list(APPEND files_${file_floor} ${src})
    endforeach()
    # A name left over is a file that was renamed or removed: its new name would land unnoticed
    # on the folder's floor.
    if(named)
        message(FATAL_ERROR "${folder}/CMakeLists.txt names files that do not exist: ${named}")
    endif()

    foreach(f ${VEMLARIX_FLOORS})
        if(NOT files_${f})
            continue()
        endif()
        target_sources(vemlarix_${f} PRIVATE ${files_${f}})
        vemlarix_link_headers(${VEMLARIX_FLOOR_ROOT}/${f} ${folder} ${files_${f}})
    endforeach()
    # Qt Core's include root holds every module's folder: a widget header named by its module
    # path would be found from the ground floor, so it is refused here.
    foreach(src ${files_ground})
        if(src MATCHES "\\.(cpp|h)$")
            file(STRINGS ${src} widgets REGEX "^[ \t]*#[ \t]*include[ \t]*<Qt(Widgets|PrintSupport)[/>]")
            if(widgets)
                message(FATAL_ERROR "${src}: the ground floor does not use Qt Widgets: ${widgets}")
            endif()
        endif()
    endforeach()
endfunction()

# vemlarix_add_module(<name> <floor> <Qt library> <sources...>): a shared module that moduleloader
# loads on first use, so that its Qt library does not load before main(). It sees the headers of
# <floor> and below without linking their code. Built into the build tree's module folder and
# installed into lib/vemlarix.
function(vemlarix_add_module name floor qtlib)
    add_library(${name} MODULE ${ARGN})
    foreach(src ${ARGN})
        vemlarix_check_includes(${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endforeach()
    target_link_libraries(${name} PRIVATE Qt5::Core ${qtlib})
    set(roots "")
    foreach(f ${VEMLARIX_FLOORS})
        list(APPEND roots ${VEMLARIX_FLOOR_ROOT}/${f})
        if(f STREQUAL floor)
            break()
        endif()
    endforeach()
    target_include_directories(${name} PRIVATE ${roots})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VEMLARIX_MODULE_DIR}
        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    install(TARGETS ${name} LIBRARY DESTINATION lib/vemlarix)
    add_dependencies(vemlarix_${floor} ${name})
endfunction()
