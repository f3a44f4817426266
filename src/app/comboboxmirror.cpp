/*
 * Shares the source's model and selection with the mirror, then links index and enabled state in
 * both directions before copying the present values.
 */
#include "app/comboboxmirror.h"

#include "common/widgets/zcombobox.h"
#include "common/widgets/zkeyboardaccess.h"

#include <QAbstractItemView>

void mirrorComboBox(ZComboBox* source, ZComboBox* mirror)
{
    if (!source || !mirror)
        return;
    mirror->setModel(source->model());
    // Must follow setModel: a view accepts only a selection model that works on its own model.
    mirror->view()->setSelectionModel(source->view()->selectionModel());

    // The two links do not chase each other, since setting an index that is already current emits
    // nothing.
    QObject::connect(mirror, qOverload<int>(&QComboBox::currentIndexChanged), source, &QComboBox::setCurrentIndex);
    QObject::connect(source, qOverload<int>(&QComboBox::currentIndexChanged), mirror, &QComboBox::setCurrentIndex);
    QObject::connect(mirror, &ZComboBox::enableChanged, source, &QWidget::setEnabled);
    QObject::connect(source, &ZComboBox::enableChanged, mirror, &QWidget::setEnabled);

    // It takes the room its source takes.
    mirror->setSizeAdjustPolicy(source->sizeAdjustPolicy());
    mirror->setMinimumContentsLength(source->minimumContentsLength());
    mirror->setMaximumWidth(source->maximumWidth());

    // Named as its source is.
    mirror->setAccessibleName(ZKeyboardAccess::spokenName(source));

    mirror->setEnabled(source->isEnabled());
    mirror->setCurrentIndex(source->currentIndex());
}
