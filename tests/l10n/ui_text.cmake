# The tables on screen, with the fonts of scripts/install-deps.sh: every text laid
# out with the app font of its locale (no missing glyph, regional Han forms), and
# an open window switched through every language.
tw_add_test(tw_l10n_glyphs_test GUI NO_KIT
  SOURCES glyph_coverage_test.cpp l10n_gui_environment.cpp
  DEPS tw_l10n_gui Qt6::Widgets)
tw_add_test(tw_l10n_switch_test GUI NO_KIT
  SOURCES language_switch_test.cpp catalogue_window.cpp l10n_gui_environment.cpp
  DEPS tw_l10n_gui tw_enum Qt6::Widgets)
