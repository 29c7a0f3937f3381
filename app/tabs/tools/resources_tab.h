#pragma once

// The geo-data files the engine's rules use: for each of the four, its size
// and age, its download address, and the chips `edit` (change the address)
// and `sync` (download it again through the engine). The files are read in
// the shell's home folder (the engine's), the addresses are the store's and
// the downloads the engine's (EngineTools).

#include "pages/screen_context.h"
#include "tabs/tools/geo_data_controller.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QStackedLayout;

namespace tw {

class BusySpinner;
class CommonChip;
class ListItem;
class GeoDataController;

class GeoDataRow : public QWidget {
    Q_OBJECT
public:
    GeoDataRow(const ScreenContext &context, const GeoItem &item, QWidget *parent = nullptr);

    const GeoItem &item() const { return m_item; }
    QString address() const;
    bool isUpdating() const { return m_updating; }
    ListItem *listItem() const { return m_row; }
    CommonChip *editChip() const { return m_edit; }
    CommonChip *syncChip() const { return m_sync; }
    QLabel *fileLine() const { return m_fileText; }
    QLabel *addressLine() const { return m_address; }
    // True while the file's information is not known (missing or unreadable).
    bool showsFileSpinner() const;

    // What the chips run (the controller's); done when the dialogs they open are closed.
    [[nodiscard]] QCoro::Task<void> sync();
    [[nodiscard]] QCoro::Task<void> editAddress();
    void readFileInfo();

signals:
    void updatingChanged(bool updating);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setUpdating(bool updating);
    void showAddress();

    ScreenContext m_context;
    GeoItem m_item;
    GeoDataController *m_controller = nullptr;
    ListItem *m_row;
    QLabel *m_fileText;
    BusySpinner *m_fileSpinner;
    QStackedLayout *m_fileLine;
    QLabel *m_address;
    CommonChip *m_edit;
    CommonChip *m_sync;
    BusySpinner *m_updatingSpinner;
    bool m_updating = false;
};

class Resources : public QWidget {
    Q_OBJECT
public:
    explicit Resources(const ScreenContext &context, QWidget *parent = nullptr);
    QList<GeoDataRow *> rows() const { return m_rows; }

private:
    ScreenContext m_context;
    QList<GeoDataRow *> m_rows;
};

} // namespace tw
