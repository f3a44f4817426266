/*
 * Shows one line of progress text on a shared page, made by the first createInstance() call; the
 * parent given to later calls is ignored while that page exists.
 */
#include "common/widgets/loadingpage.h"

#include <QLabel>
#include <QVBoxLayout>

LoadingPage* LoadingPage::me = nullptr;

LoadingPage* LoadingPage::createInstance(QWidget* parent)
{
    if (!me)
        me = new LoadingPage(parent);
    return me;
}

LoadingPage::LoadingPage(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this))
{
    resize(400, 247);
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

LoadingPage::~LoadingPage()
{
    // The page may be deleted along with its parent; clearing the pointer lets createInstance()
    // make a new one.
    if (me == this)
        me = nullptr;
}

void LoadingPage::setCurrentStep(const QString& step)
{
    label_->setText(step);
}
