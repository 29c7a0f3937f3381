# The text editor page ("/editor", and the profile editor's text): our own
# YAML highlighter, a gutter with line numbers and fold markers, find, and a
# selection menu.
list(APPEND TW_PAGES_SOURCES
     editor/yaml_highlighter.cpp editor/code_editor.cpp editor/selection_menu.cpp
     editor/find_bar.cpp editor/leave_guard.cpp editor/file_line_separators.cpp
     editor/editor_page.cpp)
