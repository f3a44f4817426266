/*
 * Shows one colour scheme at a time in a set of swatches and passes edits on to the scheme
 * manager. Picking a row in the combo box runs showScheme, which loads that scheme; a changed
 * swatch runs checkChange, which marks it as modified. Edits live only in the swatches until
 * saveScheme hands them over, on Apply or when the row is left and the question answered with Yes.
 * Combo box rows and the manager's schemes share one order, so a copy or deletion has to be made
 * in both, the manager first.
 */
#include "common/zuicolorschememanager.h"

#include "common/widgets/zcolorlabel.h"
#include "common/widgets/zfitscrollarea.h"
#include "common/widgets/zflowlayout.h"
#include "common/widgets/zfont.h"
#include "common/widgets/zinputdialog.h"
#include "common/zcolorschememanager.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

ZUiColorSchemeManager* ZUiColorSchemeManager::me = nullptr;

namespace {
// Columns of colours the window would like; fewer where it is narrower.
constexpr int kPreferredColumns = 4;
// A swatch's width in characters of its font.
constexpr int kSwatchCharacters = 8;
} // namespace

void ZUiColorSchemeManager::createInstance(QWidget* parent)
{
    if (!me)
        me = new ZUiColorSchemeManager(parent);
}

ZUiColorSchemeManager::ZUiColorSchemeManager(QWidget* parent)
    : ZMainWindow(parent)
    , manager_(ZColorSchemeManager::me)
{
    setWindowTitle(tr("Color Scheme"));
    if (ZIconsManager::me)
        setWindowIcon(ZIconsManager::me->icon(EIconGeneral::kConfig));

    // The buttons stand above the colours and stay in view; the colours
    // wrap into as many columns as the window has room for, and scroll
    // down where the screen is low. The window opens as large as four
    // columns would like (ZMainWindow), as far as the screen has room.
    auto* central = new QWidget(this);
    auto* vLayout = new QVBoxLayout(central);

    auto* row = new QHBoxLayout;
    delete_ = new QPushButton(tr("Delete"), central);
    copy_ = new QPushButton(tr("Copy"), central);
    schemeList_ = new QComboBox(central);
    apply_ = new QPushButton(tr("Apply"), central);
    row->addWidget(delete_);
    row->addWidget(copy_);
    row->addWidget(schemeList_, 1);
    row->addWidget(apply_);
    vLayout->addLayout(row);

    auto* scroll = new ZFitScrollArea(central);
    scroll->setShrinksAlong(Qt::Vertical);
    auto* content = new QWidget(scroll);
    auto* flow = new ZFlowLayout(content, 0, -1, -1);
    flow->setPreferredLineLength(kPreferredColumns);
    QList<QLabel*> names;
    for (int role = 0; role < ZColorSchemeManager::kColorTypeCount; ++role) {
        const QString key =
            ZColorSchemeManager::skColorTypeNames_.value(static_cast<ZColorSchemeManager::ZColorType>(role));
        auto* pair = new QWidget(content);
        auto* pairLayout = new QHBoxLayout(pair);
        pairLayout->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(key, pair);
        auto* swatch = new ZColorLabel(pair);
        // as wide as a name's few characters, in the font in use
        swatch->setFixedWidth(fontWidth(swatch->font(), kSwatchCharacters));
        swatch->setFrameShape(QFrame::Box);
        name->setBuddy(swatch);
        pairLayout->addWidget(name);
        pairLayout->addWidget(swatch);
        flow->addWidget(pair);
        names << name;
        connect(swatch, &ZColorLabel::colorChanged, this, [this, role](QColor color) { checkChange(role, color); });
        // Appended in role order, so that a swatch's index is its role: showScheme and saveScheme
        // rely on this.
        swatches_.append(swatch);
    }
    // The columns line up: every name as wide as the widest.
    int widest = 0;
    for (const QLabel* name : qAsConst(names))
        widest = qMax(widest, name->sizeHint().width());
    for (QLabel* name : qAsConst(names))
        name->setMinimumWidth(widest);
    scroll->setWidget(content);
    vLayout->addWidget(scroll, 1);
    setCentralWidget(central);

    connect(delete_, &QPushButton::clicked, this, &ZUiColorSchemeManager::deleteCurrent);
    connect(copy_, &QPushButton::clicked, this, &ZUiColorSchemeManager::copyCurrent);
    connect(apply_, &QPushButton::clicked, this, &ZUiColorSchemeManager::applyCurrent);

    if (manager_) {
        for (const auto& scheme : manager_->schemes())
            schemeList_->addItem(scheme.name);
    }
    // Adding to an empty combo box selects row 0. Going back to -1 before connecting makes the
    // selection below a real change even for row 0, so showScheme runs and fills the swatches. A
    // scheme name that is not found gives -1, and nothing is loaded.
    schemeList_->setCurrentIndex(-1);
    connect(schemeList_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZUiColorSchemeManager::showScheme);
    if (manager_)
        schemeList_->setCurrentIndex(schemeList_->findText(manager_->getCurrentScheme(), Qt::MatchExactly |
                                                                                              Qt::MatchCaseSensitive));
}

ZUiColorSchemeManager::~ZUiColorSchemeManager()
{
    if (me == this)
        me = nullptr;
}

// Compares with the stored colour, so a swatch loaded by showScheme does not count as an edit. The
// mark is only set here: picking the stored colour again does not clear it.
void ZUiColorSchemeManager::checkChange(int role, const QColor& color)
{
    const int position = schemeList_->currentIndex();
    if (!manager_ || position < 0 || position >= manager_->schemes().size())
        return;
    if (color != manager_->schemes().at(position).colors.value(role))
        modified_ = true;
}

void ZUiColorSchemeManager::showScheme(int position)
{
    // The combo box is already at the new row, but the swatches still hold the old scheme's edits,
    // so these are saved under shownPosition_ before being overwritten: edits made in row 3 go to
    // row 3 when row 5 is picked.
    if (modified_ && position != shownPosition_) {
        const auto answer = QMessageBox::question(
            ZMessageManager::dialogParent(this), tr("Color Scheme Changed"),
            tr("The color scheme %1 was modified,do you want to save the changes?")
                .arg(schemeList_->itemText(shownPosition_)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            saveScheme(shownPosition_);
    }
    modified_ = false;
    if (!manager_ || position < 0 || position >= manager_->schemes().size()) {
        shownPosition_ = position;
        return;
    }
    // Built-in schemes take the first rows and are read-only: with two of them, rows 0 and 1 are
    // locked and row 2 can be edited and deleted.
    const bool builtIn = position < manager_->internalSchemeCount();
    const QVector<QColor>& colors = manager_->schemes().at(position).colors;
    for (int role = 0; role < swatches_.size(); ++role) {
        swatches_.at(role)->setColor(colors.value(role));
        swatches_.at(role)->setEnabled(!builtIn);
    }
    delete_->setEnabled(!builtIn);
    shownPosition_ = position;
}

// Reads the colours from the swatches, so it must run while they still show this scheme. manager_
// is not tested here: modified_ turns true only with a manager, and applyCurrent tests for one
// itself.
void ZUiColorSchemeManager::saveScheme(int position)
{
    if (position < 0 || position >= schemeList_->count()) {
        zWarning() << "saveScheme index out of range" << position << schemeList_->count();
        return;
    }
    QVector<QColor> colors;
    for (const ZColorLabel* swatch : qAsConst(swatches_))
        colors.append(swatch->color());
    manager_->saveCustomizedSchemes(schemeList_->itemText(position), colors);
}

void ZUiColorSchemeManager::applyCurrent()
{
    const int position = schemeList_->currentIndex();
    if (position < 0 || !manager_)
        return;
    // applyColorScheme gets only a name, so edits still in the swatches have to reach the manager
    // first.
    if (modified_) {
        saveScheme(position);
        modified_ = false;
    }
    manager_->applyColorScheme(schemeList_->currentText());
}

void ZUiColorSchemeManager::copyCurrent()
{
    if (!manager_)
        return;
    const QString source = schemeList_->currentText();
    bool ok = false;
    const QString name = ZInputDialog::getText(this, tr("Copy color scheme"), tr("New color scheme name:"),
                                               QLineEdit::Normal, source + QStringLiteral("(copy)"), &ok);
    if (!ok || name.isEmpty())
        return;
    if (!ZColorSchemeManager::isStorableSchemeName(name)) {
        QMessageBox::warning(ZMessageManager::dialogParent(this), tr("Copy color scheme"),
                             tr("The name %1 cannot be used for a color scheme: it cannot be stored "
                                "and read back under the same name (for example because of \"/\" or \"\\\").")
                                 .arg(name));
        return;
    }
    // The list's size tells whether a copy was made. If it is unchanged no row is added, since a
    // row without a scheme would put rows and schemes out of step.
    const int before = manager_->schemes().size();
    manager_->copyColorScheme(source, name);
    if (manager_->schemes().size() == before)
        return;
    schemeList_->addItem(name);
    // Runs showScheme for the copy, which first asks about unsaved edits of the scheme it was made
    // from.
    schemeList_->setCurrentIndex(schemeList_->count() - 1);
}

void ZUiColorSchemeManager::deleteCurrent()
{
    if (!manager_)
        return;
    // Cleared first, because removing the current row selects another one and runs showScheme,
    // which would offer to save the scheme just deleted.
    modified_ = false;
    const int position = schemeList_->currentIndex();
    const int before = manager_->schemes().size();
    manager_->deleteColorScheme(schemeList_->currentText());
    if (manager_->schemes().size() == before)
        return;
    // Removed after the manager's entry, so that showScheme finds rows and schemes in step again.
    schemeList_->removeItem(position);
}
