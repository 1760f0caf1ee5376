#pragma once

#include "widgets/kit/overlaywidget.h"

#include <QStringList>
#include <QTimer>

class QTextEdit;

// Covers the page area while the connection to the server is lost.
class DisableOverlay : public OverlayWidget
{
    Q_OBJECT
public:
    explicit DisableOverlay(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setFontSize(int pointSize) { m_fontSize = pointSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_fontSize = 18;
};

// A translucent panel with the latest batch of debug lines, a quarter of the parent's width.
class DebugOverlay : public OverlayWidget
{
public:
    explicit DebugOverlay(QWidget *parent = nullptr);

    void appendMessages(const QStringList &lines);
    void updateView();
    void setFontSize(int pointSize) { m_fontSize = pointSize; }
    QTextEdit *textEdit() const { return m_textEdit; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void parentResized(const QSize &size) override;

private:
    QTextEdit *m_textEdit;
    QStringList m_pendingLines;
    int m_fontSize = 12;
};

// A small band centred below the parent's top edge that shows a hint for a few seconds.
class MessageOverlay : public OverlayWidget
{
    Q_OBJECT
public:
    explicit MessageOverlay(QWidget *parent = nullptr);

    // Hides QWidget::show on purpose: places the band, shows it and hides it after the seconds.
    void show(const QString &text, int seconds);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setFontSize(int pointSize) { m_fontSize = pointSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void parentResized(const QSize &size) override;

private:
    // Centred below the top, wide enough for the text on one line where the
    // parent allows, at least a quarter of the parent; a text wider than the
    // parent wraps and the band grows to hold it.
    QRect bandGeometry(int parentWidth) const;

    QString m_text;
    int m_fontSize = 18;
    QTimer m_timer;
};
