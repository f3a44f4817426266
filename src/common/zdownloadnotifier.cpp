/*
 * Defines the suffix of partial files and the notifier's constructor.
 */
#include "common/zdownloadnotifier.h"

const QString ZDownloadNotifier::skDownloadingExtension_ = QStringLiteral(".downloading");

ZDownloadNotifier::ZDownloadNotifier(QObject* parent)
    : QObject(parent)
{
}
