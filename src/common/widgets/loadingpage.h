#pragma once

#include <QWidget>

class QLabel;

// A small page that shows the current step of a long start.
class LoadingPage : public QWidget
{
    Q_OBJECT
public:
    static LoadingPage* createInstance(QWidget* parent);
    static LoadingPage* me;
    ~LoadingPage() override;

    void setCurrentStep(const QString& step);
    QLabel* stepLabel() const { return label_; }

private:
    explicit LoadingPage(QWidget* parent);

    QLabel* label_;
};
