#pragma once

#include <QSplitter>

// A splitter whose panes keep the size the user drags them to.
class FixedSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit FixedSplitter(QWidget* parent = nullptr);
    explicit FixedSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};
