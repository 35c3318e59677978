# vemlarix_check_includes(<file>): stops the configure on an include of a project header that the
# compiler would look up beside the including file before the floors' include roots, passing
# them: a bare name, or a path from the file's own folder ("./x.h", "../viewer/x.h"). Forms' and
# moc's generated headers are named bare.
function(vemlarix_check_includes src)
    file(STRINGS ${src} local REGEX "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+|\\.\\.?/[^\"]*|[^\"]*/\\.\\.?/[^\"]*)\"")
    list(FILTER local EXCLUDE REGEX "\"(ui|moc)_[^\"/]*\"")
    if(local)
        message(FATAL_ERROR "${src}: name project headers by their path from the top: ${local}")
    endif()
endfunction()

# Run as a script (cmake -DVEMLARIX_CHECK_FILE=<file> -P this file), it checks that one file.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED VEMLARIX_CHECK_FILE)
    vemlarix_check_includes(${VEMLARIX_CHECK_FILE})
endif()
