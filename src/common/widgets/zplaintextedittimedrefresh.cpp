/*
 * Gathers text in a buffer and moves it into the view when a single-shot timer runs out, which
 * spares the view an update for each piece.
 */
#include "common/widgets/zplaintextedittimedrefresh.h"

#include <QTimer>

ZPlainTextEditTimedRefresh::ZPlainTextEditTimedRefresh(QWidget* parent)
    : ZPlainTextEdit(parent)
    , refreshTimer_(new QTimer(this))
{
    setReadOnly(true);
    refreshTimer_->setTimerType(Qt::PreciseTimer);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(100);
    connect(refreshTimer_, &QTimer::timeout, this, &ZPlainTextEditTimedRefresh::handleRefresh);
}

void ZPlainTextEditTimedRefresh::appendText2Buffer(const QString& text)
{
    buffer_ += text;
    // A running timer is left alone: restarting it would put off the refresh for as long as text
    // keeps coming.
    if (!refreshTimer_->isActive())
        refreshTimer_->start();
}

void ZPlainTextEditTimedRefresh::setRefreshPeried(int ms)
{
    refreshTimer_->setInterval(ms);
}

int ZPlainTextEditTimedRefresh::refreshPeriod() const
{
    return refreshTimer_->interval();
}

void ZPlainTextEditTimedRefresh::handleRefresh()
{
    if (buffer_.isEmpty())
        return;
    // Starts a new paragraph: "ab" and "cd" from one period read "abcd", while the next period's
    // text begins a new line.
    appendPlainText(buffer_);
    buffer_.clear();
}
