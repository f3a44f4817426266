#pragma once

#include <QObject>

#include <atomic>

// A display that a decoder owns instead of publishing a Data resource: the
// decoder builds its window through generateResource() at its first frame
// and marks new data with isUpdated_; the common refresh manager refreshes
// marked items in the GUI thread and clears the mark. A mark set twice
// between two refreshes gives one refresh.
//
// The common refresh manager must exist when an item is made.
class SpecialDataResourceItem : public QObject
{
    Q_OBJECT
public:
    explicit SpecialDataResourceItem(QObject* parent = nullptr);
    ~SpecialDataResourceItem() override;

    // Has handleResourceGenerated() run in the GUI thread without waiting
    // (at once when called there). Any thread.
    void generateResource();

    bool isUpdated() const { return isUpdated_; }
    void setUpdated(bool updated) { isUpdated_ = updated; }

    // Set by the producer (any thread) when new data is ready, cleared by the
    // common refresh manager after a refresh.
    std::atomic<bool> isUpdated_{false};

public slots:
    // Builds the item's window (GUI thread).
    virtual void handleResourceGenerated() = 0;
    // Refreshes the item's window (GUI thread).
    virtual void handleResourceUpdated() = 0;
};
