/*
 * Registers the factory of the plans tab; the lambda copies the ScreenContext, so it does not need
 * the caller's ScreenParts later.
 */
#include "application/plan_screens.h"

#include "application/screens.h"
#include "tabs/plans/plans_tab.h"
#include "ui_support/navigation.h"

namespace tw {

void registerPlanScreens(const ScreenParts &parts) {
    const ScreenContext &context = parts.context;
    navigation().registerTab(PageLabel::plans, [context](QWidget *parent) -> QWidget * {
        return new PlansTab(context, parent);
    });
}

} // namespace tw
