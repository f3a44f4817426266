#pragma once

#include "app/wizarddata.h"

#include <QWidget>

class QLabel;

// One wizard page: the picture on the left, the title and the numbered steps
// on the right.
class WizardPageBase : public QWidget
{
    Q_OBJECT
public:
    explicit WizardPageBase(const WizardData& data, QWidget* parent = nullptr);

    QLabel* imageLabel() const { return imageLabel_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* stepsLabel() const { return stepsLabel_; }

    // "1:first\n\n2:second\n\n" for the steps first and second.
    static QString stepsText(const QStringList& steps);

    static constexpr int kImageWidth = 900;

private:
    QLabel* imageLabel_;
    QLabel* titleLabel_;
    QLabel* stepsLabel_;
};
