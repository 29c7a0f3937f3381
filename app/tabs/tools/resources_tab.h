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
    // The file's controller's parts (the row shows the same store's address)
    // and the engine's home folder, where the file is read.
    struct Parts {
        GeoDataController::Parts geoData;
        QString homeDir;

        Parts() = default;
        Parts(const ScreenContext &context)
            : geoData(context)
            , homeDir(context.shell.homeDir) {}
    };

    GeoDataRow(const Parts &parts, const GeoItem &item, QWidget *parent = nullptr);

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

    QString m_homeDir;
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
    // Every row's parts.
    struct Parts {
        GeoDataRow::Parts rows;

        Parts() = default;
        Parts(const ScreenContext &context)
            : rows(context) {}
    };

    explicit Resources(const Parts &parts, QWidget *parent = nullptr);
    QList<GeoDataRow *> rows() const { return m_rows; }

private:
    QList<GeoDataRow *> m_rows;
};

} // namespace tw
