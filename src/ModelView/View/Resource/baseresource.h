#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <QReadWriteLock>

#include <atomic>
#include <functional>

class BaseResourceItem;

// The view-side object that draws one resource item in the container its
// item names. It follows the item's setting columns as they change
// (updateSetting, GUI thread) and draws the item's live values when a
// refresh pass asks (handleDataChanged).
//
// Threads: resources live in the GUI thread. The chart kinds are refreshed
// from the chart refresh thread; there they only copy the item's values and
// hand what is to be drawn to the GUI thread (handOverToGui), so that the
// series are only ever changed by the GUI thread. A refresh pass holds
// refreshLock() for reading while it uses resources; deleteResource() takes
// it for writing, so a resource never goes while a pass uses it, and what
// was handed over but not yet drawn is dropped with the resource.
class BaseResource : public QObject
{
    Q_OBJECT
public:
    // The item is owned by its model, never by the resource.
    BaseResource(BaseResourceItem* item, QObject* parent);
    ~BaseResource() override;

    BaseResourceItem* item() const { return item_; }
    bool isInitFinished() const { return isInitFinished_; }

    // Whether the container the resource is in is on screen. A chart pass
    // leaves a resource whose container is hidden (another tab, another
    // protocol's page) alone: its item keeps its mark and is drawn by the
    // first pass after the container is shown again. True for a resource in
    // no container. Set in the GUI thread, read by the refresh passes.
    bool isContainerShown() const { return containerShown_.load(std::memory_order_relaxed); }
    void setContainerShown(bool shown) { containerShown_.store(shown, std::memory_order_relaxed); }

    // Writes the item's column 4; the resource follows through the item's
    // dataChanged(4) like for any other column change.
    void setVisible(bool visible);
    // Applies every column of the item once, in column order, then
    // handleInitFinished(). Called once, right after construction.
    void initSettings();

    // The process-wide lock of the refresh passes (non-recursive): a pass
    // holds it for reading for as long as it uses resources.
    static QReadWriteLock& refreshLock();
    // Deletes the resource once no refresh pass uses resources. GUI thread,
    // never from inside a refresh pass.
    static void deleteResource(BaseResource* resource);

    // While one lives, what the resources hand over to the GUI thread from
    // this thread is gathered and goes as one call when it ends: the GUI
    // thread then applies the whole refresh pass in one turn and repaints
    // the charts once for it, not once for each part of it that reached it
    // by a different turn. A refresh pass holds one.
    class HandOverBatch
    {
    public:
        HandOverBatch();
        ~HandOverBatch();
        HandOverBatch(const HandOverBatch&) = delete;
        HandOverBatch& operator=(const HandOverBatch&) = delete;

    private:
        QVector<QPointer<BaseResource>> resources_;
        QVector<QPointer<BaseResource>>* outer_;
    };

public slots:
    // Applies the item's current value of the column. Column 4 ("visible")
    // calls handleVisibleChanged; every other column is ignored here.
    virtual void updateSetting(int column);
    virtual void handleVisibleChanged(bool visible) = 0;
    // Draws the item's current value or values (called by a refresh pass).
    virtual void handleDataChanged() = 0;
    virtual void handleInitFinished();

protected:
    // Runs apply in the resource's own thread (the GUI thread): at once when
    // called there, else queued (with the rest of a HandOverBatch). Of
    // several hand-overs queued before the GUI thread gets to them only the
    // latest runs; one queued when the resource is deleted never runs.
    void handOverToGui(std::function<void()> apply);

    BaseResourceItem* item_;
    bool isInitFinished_ = false;

private:
    std::atomic<bool> containerShown_{true};
    void runHandedOver();

    QMutex handOverMutex_;
    std::function<void()> pendingApply_; // guarded by handOverMutex_
    bool applyQueued_ = false;           // guarded by handOverMutex_
};
