# Included at install time with vemlarix_entry_source and vemlarix_entry_build set: installs the
# application entry with Exec naming the installed program by its full path, so that the entry
# works from a prefix that is not on the desktop session's PATH (~/.local/bin often is not).
set(vemlarix_exec "${CMAKE_INSTALL_PREFIX}/bin/vemlarix")
# Quoted as the Exec key wants: \ " ` $ escaped inside the quotes, then every backslash doubled
# for the string value, and % doubled so that no part of the path reads as a field code.
string(REPLACE "\\" "\\\\" vemlarix_exec "${vemlarix_exec}")
string(REPLACE "\"" "\\\"" vemlarix_exec "${vemlarix_exec}")
string(REPLACE "`" "\\`" vemlarix_exec "${vemlarix_exec}")
string(REPLACE "$" "\\$" vemlarix_exec "${vemlarix_exec}")
string(REPLACE "\\" "\\\\" vemlarix_exec "${vemlarix_exec}")
string(REPLACE "%" "%%" vemlarix_exec "${vemlarix_exec}")

file(READ "${vemlarix_entry_source}" vemlarix_entry)
string(REPLACE "\nExec=vemlarix " "\nExec=\"${vemlarix_exec}\" " vemlarix_entry "${vemlarix_entry}")
get_filename_component(vemlarix_entry_name "${vemlarix_entry_source}" NAME)
# One copy per prefix: installs into two prefixes at once do not write the same file.
string(MD5 vemlarix_prefix_hash "${CMAKE_INSTALL_PREFIX}")
set(vemlarix_entry_copy "${vemlarix_entry_build}/entry-${vemlarix_prefix_hash}/${vemlarix_entry_name}")
file(WRITE "${vemlarix_entry_copy}" "${vemlarix_entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${vemlarix_entry_copy}")
