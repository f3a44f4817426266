#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>

class ProtocolBase;

// Second base of the frame decoders that export: supplies the decoder's sheet
// (named after the protocol, header row from its exportHeaders_) and one row
// per frame. Registers itself with DataExportManager when made and leaves it
// when destroyed.
class DataExportObserver
{
public:
    explicit DataExportObserver(ProtocolBase* protocol);
    virtual ~DataExportObserver();

    DataExportObserver(const DataExportObserver&) = delete;
    DataExportObserver& operator=(const DataExportObserver&) = delete;

    // Export switched on or off (GUI thread, called by the manager). On: only
    // a protocol registered for reading at this moment gets a sheet and
    // writes rows during this export. Off: a sheet without data rows is
    // deleted again.
    void handleStatusChanged(bool on);

    // One row from handleExportValues; the decoder calls it at the end of
    // its handleData (frame-processing thread). A sheet that is full goes on
    // in a new sheet.
    void updateExport();

    // The values of the current frame, in the order of the export headers.
    virtual QList<QVariant> handleExportValues() = 0;

    bool isExportActive() const;

private:
    ProtocolBase* protocol_;
    bool hasRows_ = false;
    mutable QMutex mutex_; // guards the state below and this observer's writes
    bool isActive_ = false;
    int row_ = 0;          // last row written on the current sheet
    QString sheetName_;    // the current sheet in the workbook
};
