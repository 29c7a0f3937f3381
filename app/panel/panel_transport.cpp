/*
 * Creates both managers as children of the transport, so Qt deletes them with it; 0 disables Qt's
 * transfer timeout.
 */
#include "panel/panel_transport.h"

#include <QNetworkAccessManager>

namespace tw {

PanelTransport::PanelTransport(QObject *parent)
    : QObject(parent)
    , m_reads(new QNetworkAccessManager(this))
    , m_changes(new QNetworkAccessManager(this)) {
    m_reads->setTransferTimeout(0);
    m_changes->setTransferTimeout(0);
}

PanelTransport::~PanelTransport() = default;

} // namespace tw
