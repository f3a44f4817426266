#pragma once

#include <QComboBox>
#include <QStringList>

#include <functional>

// A combo box whose entries come from a callable, asked again each time the
// mouse enters the box. Refilling keeps the current text when it is still
// offered (else the first entry becomes current) and never emits activated,
// so users of the box act on activated, the user's choice. An empty callable
// throws std::bad_function_call.
class VolatileCombobox : public QComboBox
{
    Q_OBJECT
public:
    VolatileCombobox(std::function<QStringList()> itemsSource, QWidget* parent = nullptr);

    // Refills the entries from the callable.
    void refill();

protected:
    void enterEvent(QEvent* event) override;

private:
    std::function<QStringList()> itemsSource_;
};
