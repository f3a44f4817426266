#pragma once

#include "common/widgets/zplaintextedit.h"

#include <QString>

class QTimer;

// A read-only view that collects appended text and moves it into the view as
// one paragraph when its refresh period has passed.
class ZPlainTextEditTimedRefresh : public ZPlainTextEdit
{
    Q_OBJECT
public:
    explicit ZPlainTextEditTimedRefresh(QWidget* parent = nullptr);

    void appendText2Buffer(const QString& text);
    void setRefreshPeried(int ms);
    int refreshPeriod() const;

private:
    void handleRefresh();

    QString buffer_;
    QTimer* refreshTimer_;
};
