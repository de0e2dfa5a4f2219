# Included by the install script: writes a program's desktop entry where it is installed.
# The program's path is known only then (cmake --install --prefix), and may hold any
# character, so it is written as the Desktop Entry Specification says.

# One argument of an Exec line: quoted, with " ` $ \ escaped inside the quotes; then, as
# the line is a string value, every backslash doubled and the string escapes used; % is
# doubled so that it is not a field code.
function(suite_desktop_exec_argument out value)
  string(REPLACE "\\" "\\\\" v "${value}")
  string(REPLACE "\"" "\\\"" v "${v}")
  string(REPLACE "`" "\\`" v "${v}")
  string(REPLACE "$" "\\$" v "${v}")
  string(REPLACE "\\" "\\\\" v "${v}")
  string(REPLACE "\n" "\\n" v "${v}")
  string(REPLACE "\t" "\\t" v "${v}")
  string(REPLACE "\r" "\\r" v "${v}")
  string(REPLACE "%" "%%" v "${v}")
  set(${out} "\"${v}\"" PARENT_SCOPE)
endfunction()

# suite_desktop_entry(PROGRAM NAME COMMENT MIME PROGRAM_DIR DATA_DIR): PROGRAM_DIR and
# DATA_DIR relative to the prefix; MIME a comma-separated list of types the program opens
# (its entry then passes it one file), or empty.
function(suite_desktop_entry program name comment mime program_dir data_dir)
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  suite_desktop_exec_argument(exec "${prefix}/${program_dir}/${program}")
  set(types "")
  if(NOT mime STREQUAL "")
    string(APPEND exec " %f")
    string(REPLACE "," ";" types "${mime}")
    set(types "MimeType=${types};\n")
  endif()
  set(entry "[Desktop Entry]\nType=Application\nName=${name}\nComment=${comment}\n")
  string(APPEND entry "Exec=${exec}\nIcon=${program}\nTerminal=false\nCategories=Utility;\n${types}")
  set(file "$ENV{DESTDIR}${prefix}/${data_dir}/applications/${program}.desktop")
  message(STATUS "Installing: ${file}")
  file(WRITE "${file}" "${entry}")
endfunction()
