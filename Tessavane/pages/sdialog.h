#pragma once

#include <QDialog>

namespace Ui {
class SDialog;
}

class ScadaEngine;
class ScadaView;

// Popup window of a dialog page: fits its page's items into view whenever it
// is shown or resized and drops them when it is closed.
class SDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SDialog(QWidget *parent = nullptr);
    ~SDialog() override;

    void setEngine(ScadaEngine *engine) { m_engine = engine; }
    ScadaEngine *getEngine() const { return m_engine; }
    void setView(ScadaView *view);
    ScadaView *view() const { return m_view; }
    void updateView() { fitView(); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public slots:
    // Escape and accept() hide the window without a close event: the items go too.
    void done(int result) override;

private:
    void fitView();

    Ui::SDialog *m_ui;
    ScadaView *m_view = nullptr;
    ScadaEngine *m_engine = nullptr;
};
