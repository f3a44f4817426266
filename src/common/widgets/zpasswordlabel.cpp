/*
 * Counts double clicks with a single-shot timer that sets the count back to zero once kRowMs pass
 * without another one.
 */
#include "common/widgets/zpasswordlabel.h"

#include "common/widgets/zinputdialog.h"
#include <QDir>
#include <QTimer>

ZPasswordLabel::ZPasswordLabel(QWidget* parent)
    : ZPasswordLabel(QString(), parent)
{
}

ZPasswordLabel::ZPasswordLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(kRowMs);
    connect(timer_, &QTimer::timeout, this, [this] { count_ = 0; });
}

void ZPasswordLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    // Restarted each time, so the limit applies to the gap between two double clicks: at 0, 900
    // and 1800 ms they still make three.
    timer_->start();
    if (++count_ < 3)
        return;
    count_ = 0;
    bool ok = false;
    const QString password = ZInputDialog::getText(this, tr("Input"), tr("Password："), QLineEdit::Normal,
                                                   QDir::home().dirName(), &ok);
    if (ok)
        emit passwordInputed(password);
}
