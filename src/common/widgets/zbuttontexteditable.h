#pragma once

#include <QPushButton>

class QLineEdit;

// A push button whose caption the user changes in place with a right click.
class ZButtonTextEditable : public QPushButton
{
    Q_OBJECT
public:
    explicit ZButtonTextEditable(const QString& text, QWidget* parent = nullptr);

    // Opens the editor over the button with the caption selected.
    void setEditEnabled();
    QLineEdit* nameEditor() const { return editor_; }

signals:
    void textEditFinished(QString text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void finishEditing();

    QLineEdit* editor_;
};
