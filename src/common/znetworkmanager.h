#pragma once

#include <QObject>

// Reserved for network services beside the download manager; holds nothing.
class ZNetworkManager : public QObject
{
    Q_OBJECT
public:
    explicit ZNetworkManager(QObject* parent = nullptr);
};
