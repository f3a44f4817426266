/*
 * Declares a single-instance window that keeps unsaved edits in its swatches and tracks which
 * scheme they belong to.
 */
#pragma once

#include "common/widgets/zmainwindow.h"

#include <QVector>

class QComboBox;
class QPushButton;
class ZColorLabel;
class ZColorSchemeManager;

// The "Color Scheme" window: look at, copy, edit, save, delete and apply the
// colour schemes of the colour-scheme manager.
class ZUiColorSchemeManager : public ZMainWindow
{
    Q_OBJECT
public:
    static void createInstance(QWidget* parent);
    static ZUiColorSchemeManager* me;
    ~ZUiColorSchemeManager() override;

    QComboBox* schemeList() const { return schemeList_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* applyButton() const { return apply_; }
    const QVector<ZColorLabel*>& swatches() const { return swatches_; }
    bool isModified() const { return modified_; }

private:
    explicit ZUiColorSchemeManager(QWidget* parent);

    void checkChange(int role, const QColor& color);
    void showScheme(int position);
    void saveScheme(int position);
    void applyCurrent();
    void copyCurrent();
    void deleteCurrent();

    // May be null; the list then stays empty and the buttons do nothing.
    ZColorSchemeManager* manager_;
    QComboBox* schemeList_ = nullptr;
    // Row whose colours the swatches hold; while showScheme runs it can differ from the combo
    // box's current row.
    int shownPosition_ = 0;
    // True once a swatch differs from the stored scheme, until the edits are saved or dropped.
    bool modified_ = false;
    // Indexed by colour role.
    QVector<ZColorLabel*> swatches_;
    QPushButton* delete_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* apply_ = nullptr;
};
