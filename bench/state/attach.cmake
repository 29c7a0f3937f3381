# Adds bench/state to a tree whose bench/ folder does not add it (see
# CMakeLists.txt here): included right after the top-level project(), it
# reads this folder's CMakeLists.txt once the top-level folder is read.
# The path is written into the deferred call now; a variable in it would be
# read only when the call runs.
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL include [[${CMAKE_CURRENT_LIST_DIR}/CMakeLists.txt]])")
