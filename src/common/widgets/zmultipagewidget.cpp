/*
 * Keeps three sequences in step: the page list, the stacked layout and the combo box entries,
 * where one index stands for the same page in each. Adding and deleting touch all three. Selection
 * goes through the combo box: the arrow buttons and the setters change its current index, its
 * signal reaches indexChanged(), and that turns the stack before currentIndexChanged() goes out.
 * The widget starts without a page, with the index at -1.
 */
#include "common/widgets/zmultipagewidget.h"

#include "common/widgets/zipagefactory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

ZMultiPageWidget::ZMultiPageWidget(ZIPageFactory* factory, QWidget* parent)
    : QWidget(parent)
    , factory_(factory)
{
    // Dereferenced here at once, so the factory must not be null; as a child it is deleted with
    // this widget.
    factory_->setParent(this);
    mainLayout_ = new QVBoxLayout(this);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedLayout;
    mainLayout_->addLayout(stack_);

    bar_ = new QWidget(this);
    barLayout_ = new QHBoxLayout(bar_);
    barLayout_->setContentsMargins(0, 0, 0, 0);
    delete_ = new QPushButton(tr("-"), bar_);
    previous_ = new QPushButton(tr("<"), bar_);
    cmbPage_ = new QComboBox(bar_);
    cmbPage_->setAccessibleName(tr("Page"));
    next_ = new QPushButton(tr(">"), bar_);
    add_ = new QPushButton(tr("+"), bar_);
    barLayout_->addWidget(delete_);
    barLayout_->addWidget(previous_);
    barLayout_->addWidget(cmbPage_, 1);
    barLayout_->addWidget(next_);
    barLayout_->addWidget(add_);
    mainLayout_->addWidget(bar_);

    // Bars only typed duplicates: typing the name of another page selects that page. addItem()
    // still takes a name twice, so several pages can be called "unnamed".
    cmbPage_->setDuplicatesEnabled(false);
    cmbPage_->setEditable(true);
    cmbPage_->setLineEdit(new QLineEdit(cmbPage_));
    // Return in the line edit overwrites the text of the current entry, which is how a page is
    // renamed.
    cmbPage_->setInsertPolicy(QComboBox::InsertAtCurrent);

    connect(delete_, &QPushButton::clicked, this, &ZMultiPageWidget::deleteCurrentPage);
    connect(previous_, &QPushButton::clicked, this, &ZMultiPageWidget::previousPage);
    connect(next_, &QPushButton::clicked, this, &ZMultiPageWidget::nextPage);
    connect(add_, &QPushButton::clicked, this, QOverload<>::of(&ZMultiPageWidget::addNewPage));
    connect(cmbPage_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZMultiPageWidget::indexChanged);
    connect(cmbPage_, QOverload<int>::of(&QComboBox::activated), this, &ZMultiPageWidget::activated);
}

ZMultiPageWidget::~ZMultiPageWidget() = default;

void ZMultiPageWidget::addNewPage(const QString& pageName)
{
    // With multiple pages off the first page is still made; a further one is refused without a
    // signal.
    if (!mutiPageEnabled_ && !pages_.isEmpty())
        return;
    QWidget* page = factory_->createPage(this);
    // a screen reader reads the page (a table) by its name
    if (page->accessibleName().isEmpty())
        page->setAccessibleName(pageName);
    pages_.append(page);
    stack_->addWidget(page);
    // Comes last because the first entry in an empty combo box becomes current at once, and
    // indexChanged() then needs the page in the stack. Later pages are added without being
    // selected.
    cmbPage_->addItem(pageName);
}

void ZMultiPageWidget::addNewPage()
{
    addNewPage(QStringLiteral("unnamed"));
}

void ZMultiPageWidget::deletePage(int index)
{
    if (index < 0 || index >= pages_.size())
        return;
    // The list and the stack drop the page before the combo box does, since removeItem() can
    // signal a new current index that must already fit the shortened stack.
    QWidget* page = pages_.takeAt(index);
    stack_->removeWidget(page);
    page->deleteLater();
    cmbPage_->removeItem(index);
}

void ZMultiPageWidget::deleteCurrentPage()
{
    deletePage(currentIndex());
}

void ZMultiPageWidget::stepTo(int index)
{
    cmbPage_->setCurrentIndex(index);
    // QComboBox emits its own activated() only when the user picks an entry, not for
    // setCurrentIndex(), so a step by button is announced here.
    emit activated(currentIndex());
}

void ZMultiPageWidget::previousPage()
{
    const int current = currentIndex();
    // Wraps around: with 3 pages, index 0 steps to 2. Without pages the index stays at -1.
    stepTo(current <= 0 ? pages_.size() - 1 : current - 1);
}

void ZMultiPageWidget::nextPage()
{
    const int current = currentIndex();
    stepTo(current < pages_.size() - 1 ? current + 1 : 0);
}

void ZMultiPageWidget::indexChanged(int index)
{
    // An index of -1 (no entry selected) leaves the stack alone but is still passed on to
    // listeners.
    if (index >= 0 && index < stack_->count())
        stack_->setCurrentIndex(index);
    emit currentIndexChanged(index);
}

void ZMultiPageWidget::setEditable(bool editable)
{
    // The flag starts as true, so a first call with true returns here and reaches neither the
    // factory nor handleEditableChanged().
    if (editable == editable_)
        return;
    editable_ = editable;
    factory_->setEditable(editable);
    add_->setVisible(editable);
    delete_->setVisible(editable);
    cmbPage_->setEditable(editable);
    handleEditableChanged(editable);
}

void ZMultiPageWidget::handleEditableChanged(bool /*editable*/)
{
}

void ZMultiPageWidget::setMutiPageEnabled(bool enabled)
{
    mutiPageEnabled_ = enabled;
    bar_->setVisible(enabled);
}

void ZMultiPageWidget::clear()
{
    // Emptied first, so the current index is -1 and currentPage() gives null while the pages are
    // being deleted.
    cmbPage_->clear();
    for (QWidget* page : qAsConst(pages_)) {
        stack_->removeWidget(page);
        delete page;
    }
    pages_.clear();
}

int ZMultiPageWidget::currentIndex() const
{
    return cmbPage_->currentIndex();
}

void ZMultiPageWidget::setCurrentPage(int index)
{
    // Out of range falls back to the first page.
    cmbPage_->setCurrentIndex(index < 0 || index >= pages_.size() ? 0 : index);
}

void ZMultiPageWidget::setCurrentPage(const QString& name)
{
    // An unknown name gives -1, which deselects the entry while the stack stays on its page.
    cmbPage_->setCurrentIndex(cmbPage_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool ZMultiPageWidget::containPage(const QString& name) const
{
    return cmbPage_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

QWidget* ZMultiPageWidget::currentPage() const
{
    const int index = currentIndex();
    return index >= 0 && index < pages_.size() ? pages_.at(index) : nullptr;
}
