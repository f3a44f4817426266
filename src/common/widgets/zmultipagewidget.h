/*
 * Pairs a list of pages with a combo box that holds the current index, so there is no index field
 * of its own to keep up to date. Both the bar's buttons and direct calls end in the virtual
 * deletePage() and addNewPage(name), which lets a subclass change either in one place. The
 * accessors hand out the inner widgets and layouts, which stay owned by this widget.
 */
#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class ZIPageFactory;

// One of several pages of the same kind, made on demand by a page factory,
// with a bar below to add, delete, name and step through them.
class ZMultiPageWidget : public QWidget
{
    Q_OBJECT
public:
    // Takes ownership of the factory.
    explicit ZMultiPageWidget(ZIPageFactory* factory, QWidget* parent = nullptr);
    ~ZMultiPageWidget() override;

    void deleteCurrentPage();
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }
    void setMutiPageEnabled(bool enabled);
    bool isMutiPageEnabled() const { return mutiPageEnabled_; }
    void clear();
    int currentIndex() const;
    void setCurrentPage(int index);
    void setCurrentPage(const QString& name);
    bool containPage(const QString& name) const;
    QWidget* currentPage() const;
    // Refers to the live list, so copy it before a loop that adds or deletes pages.
    const QList<QWidget*>& pages() const { return pages_; }
    ZIPageFactory* pageFactory() const { return factory_; }

    QComboBox* cmbPage() const { return cmbPage_; }
    QVBoxLayout* mainVLayout() const { return mainLayout_; }
    QHBoxLayout* hLayout() const { return barLayout_; }
    QWidget* bar() const { return bar_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* addButton() const { return add_; }

signals:
    void currentIndexChanged(int index);
    // Follows a choice in the combo box or a step by the arrow buttons, but not setCurrentPage().
    void activated(int index);

public slots:
    virtual void deletePage(int index);
    virtual void addNewPage(const QString& pageName);
    void addNewPage();
    void previousPage();
    void nextPage();
    // A direct call turns the stack but leaves the combo box, and with it currentIndex(), where it
    // was.
    void indexChanged(int index);

protected:
    // Called by setEditable() on a real change only, after the factory, the buttons and the combo
    // box were switched.
    virtual void handleEditableChanged(bool editable);

private:
    void stepTo(int index);

    ZIPageFactory* factory_;
    QList<QWidget*> pages_;
    QVBoxLayout* mainLayout_;
    QStackedLayout* stack_;
    QWidget* bar_;
    QHBoxLayout* barLayout_;
    QComboBox* cmbPage_;
    QPushButton* delete_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* add_;
    bool mutiPageEnabled_ = true;
    bool editable_ = true;
};
