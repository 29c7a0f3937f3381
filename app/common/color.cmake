# Colour schemes generated from a seed colour (Qt Gui for QColor; no widgets).
tw_add_library(tw_color_scheme
  SOURCES color_scheme.cpp
  DEPS tw_app_includes Qt6::Gui)
