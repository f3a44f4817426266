#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One page of a wizard: a heading, a picture and the numbered instructions.
struct WizardData
{
    QString title;
    QString image;     // a file or a resource path
    QStringList steps; // shown numbered from 1
};

using WizardPages = QList<WizardData>;
