#pragma once

#include <QGroupBox>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace Pellaron {

// Role and id of a node, as a frame window keys its tiles.
struct NodeKey
{
    qint8 role = 0;
    quint8 id = 0;
};

// The part of a node tile that does not depend on the node type: a light
// (grey, or green when the node is in the newest frame), the node's role and
// id, "Changed" while the last refresh brought it records, the time line of
// its newest record, and a column for the tile's values. See WidgetNodeBase.
class WidgetNodeTile : public QGroupBox
{
    Q_OBJECT
public:
    explicit WidgetNodeTile(QWidget* parent);

    // "Changed" or nothing; a text that is not empty becomes the time line.
    void setModified(bool modified, const QString& text);
    // The green light (true) or the grey one.
    void setLit(bool lit);
    void setRoleIdText(const QString& text);

    bool isLit() const;
    QString roleIdText() const;
    QString timeText() const;
    QString statusText() const;

protected:
    QStackedWidget* indicator_;
    QLabel* roleIdLabel_;
    QLabel* timeLabel_;
    QLabel* statusLabel_;
    // The tile classes put their value widgets here.
    QVBoxLayout* contentLayout_;
};

} // namespace Pellaron
