#pragma once

// A save that tells it is a quarter done and then holds the saves' worker
// until the test opens its gate, so that the test sees what happens while a
// long save runs.

#include "device_link/recording/savejob.h"

#include <QSemaphore>

#include <memory>

class GatedSaveJob : public SaveJob
{
public:
    struct Gate
    {
        QSemaphore entered;
        QSemaphore open;
    };

    explicit GatedSaveJob(std::shared_ptr<Gate> gate, QString description = QStringLiteral("the test's data"))
        : gate_(std::move(gate))
        , description_(std::move(description))
    {
    }

    QString description() const override { return description_; }
    bool save(const JournalFile::Progress& progress) override
    {
        progress(1, 4);
        gate_->entered.release();
        // Gives up after ten minutes, so that a test that fails still ends.
        return gate_->open.tryAcquire(1, 600000);
    }
    void saved() override {}
    QString questionTitle() const override { return QString(); }
    QString question() const override { return QString(); }
    void keep() override {}
    void discard() override {}

private:
    std::shared_ptr<Gate> gate_;
    QString description_;
};
