/*
 * Builds the app's states on one reactive context, in the order the members are declared, because
 * the derived states and families are made from the run-time and settings states before them.
 */
#include "providers/app_store.h"

#include "providers/account_states.h"
#include "providers/delay_data_source.h"
#include "providers/derived_states.h"
#include "providers/state_families.h"

namespace tw {

AppStore::AppStore(Config config, AppState state, ApiService *api, QObject *parent)
    : QObject(parent)
    , m_context(reactive::Context::create())
    , m_runtime(RuntimeStates::create(m_context, std::move(state)))
    , m_settings(SettingsStates::create(m_context, std::move(config)))
    , m_derived(std::make_unique<DerivedStates>(m_runtime, m_settings))
    , m_families(std::make_unique<StateFamilies>(m_runtime, m_settings, *m_derived))
    , m_account(new AccountStates(m_context, api, this)) {}

// Defined here because unique_ptr needs the complete DerivedStates and StateFamilies to destroy
// them, and the header only declares them.
AppStore::~AppStore() = default;

} // namespace tw
