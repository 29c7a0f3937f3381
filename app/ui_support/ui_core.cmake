# Helpers of the UI kit that need Qt Gui only: colour and text-style helpers,
# the blur, text measurement, the font warm-up, the theme's colour scheme, the operating
# system's appearance, the navigation table and the fetch of pictures from web
# addresses. update_rule.h is header-only; theme_colors names the colours the customer can choose.
tw_add_library(tw_ui_core
  SOURCES color_ext.cpp readable_colour.cpp text_style.cpp blur_filter.cpp measure.cpp app_color_scheme.cpp
          os_appearance.cpp navigation.cpp picture_fetcher.cpp theme_colors.cpp
  DEPS tw_common tw_models Qt6::Gui QCoro6::Core
  PRIVATE_DEPS tw_platform_appearance tw_system tw_log tw_l10n_gui Qt6::Concurrent)
