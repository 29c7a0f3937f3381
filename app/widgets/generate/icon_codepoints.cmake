# Writes the Material icon names and their code points, sorted by name, as a
# C++ table from the icon font package's _variables.scss.
# Run with -DSCSS=<_variables.scss> -DOUT=<material_icon_codepoints.inc>.
file(STRINGS "${SCSS}" _lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-f]+,?$")
list(LENGTH _lines _count)
if(_count LESS 1000)
  message(FATAL_ERROR "${SCSS} holds only ${_count} icon code points")
endif()
set(_entries "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)\": ([0-9a-f]+),?$" "\\1;\\2" _pair "${_line}")
  list(GET _pair 0 _name)
  list(GET _pair 1 _code)
  # A blank sorts before every character of a name, so the table ends up
  # ordered by name alone (as the lookup's binary search needs).
  list(APPEND _entries "${_name} ${_code}")
endforeach()
list(SORT _entries)
set(_text "// Generated from the icon font's _variables.scss; do not edit.\n")
foreach(_entry IN LISTS _entries)
  string(REPLACE " " ";" _pair "${_entry}")
  list(GET _pair 0 _name)
  list(GET _pair 1 _code)
  string(APPEND _text "{\"${_name}\", 0x${_code}},\n")
endforeach()
file(WRITE "${OUT}.tmp" "${_text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
