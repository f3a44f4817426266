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

    // Whether the button clicks (left button, Space). A button that does not
    // click looks disabled but stays a live widget, so that its caption can
    // still be edited: disabling it would disable its editor as well.
    void setClickEnabled(bool enabled);
    bool isClickEnabled() const { return clickEnabled_; }

    // Wide enough for the editor to show the caption whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textEditFinished(QString text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void finishEditing();

    QLineEdit* editor_;
    bool clickEnabled_ = true;
};
